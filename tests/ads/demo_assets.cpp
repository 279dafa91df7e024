#include "demo_assets.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace ads_test {

DemoAssets::DemoAssets(const std::string& label)
    : dir(fs::temp_directory_path() / ("tt_ads_" + label + "_" + std::to_string(::getpid()))),
      assets(dir / "assets") {
    fs::remove_all(dir);
    fs::create_directories(assets / "scenes");
    const fs::path shipped = fs::path(TT_SOURCE_DIR) / "assets";
    for (const char* sub : {"textures", "flags", "sounds", "ads"})
        if (fs::exists(shipped / sub)) fs::create_directory_symlink(shipped / sub, assets / sub);

    std::ifstream in(shipped / "scenes" / "gameplay.json");
    const nlohmann::json gameplay = nlohmann::json::parse(in);
    nlohmann::json router;
    for (const auto& o : gameplay.at("objects"))
        if (o.value("name", "") == "AdEmpty") router = o;
    const nlohmann::json menu =
        nlohmann::json::parse(R"({"name": "Menu", "components": [{"type": "Canvas"}], "children": [
        {"name": "Background", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
                                             {"type": "Image", "fields": {"color": "#24506B", "raycastTarget": false}}]},
        {"name": "WatchVideo", "components": [{"type": "UiRect", "fields": {"anchoredPosition": [0, 120], "size": [320, 90]}},
            {"type": "Button", "fields": {"color": "#E67E22", "onClick": [{"target": "Menu/WatchVideo", "operation": "WatchVideo"}]}},
            {"type": "MainMenu", "fields": {"Coins": "Menu/Granted", "VideoReward": 1000}}],
         "children": [{"name": "Label", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
                                                        {"type": "Text", "fields": {"text": "看视频得金币", "fontSize": 34}}]}]},
        {"name": "Granted", "components": [{"type": "UiRect", "fields": {"anchoredPosition": [0, -200], "size": [300, 60]}},
                                          {"type": "Text", "fields": {"text": "0", "fontSize": 40}}]}]})");
    nlohmann::json scene = {
        {"name", "AdsDemo"},
        {"objects",
         nlohmann::json::array({{{"name", "Main Camera"}, {"tag", "MainCamera"}}, router, menu})}};
    std::ofstream(assets / "scenes" / "ads_demo.json") << scene.dump(1);
    std::ofstream(assets / "scenes" / "build.json")
        << R"([{"position": 0, "name": "AdsDemo", "file": "ads_demo.json"}])";
}

DemoAssets::~DemoAssets() {
    if (!keep) fs::remove_all(dir);
}

fs::path DemoAssets::write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return dir / name;
}

int DemoAssets::run(const std::string& args, const std::string& env) const {
    const std::string cmd = "TT_ASSETS=" + assets.string() + " " + env + " " +
                            std::string(TT_BINARY_DIR) + "/src/app/tabletennis --data-dir " +
                            (dir / "data").string() + " --scene AdsDemo " + args + " >" +
                            (dir / "out.txt").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string DemoAssets::output() const {
    std::ifstream in(dir / "out.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace ads_test
