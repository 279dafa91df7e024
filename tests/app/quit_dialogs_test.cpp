// The menu's and the match's quit dialogs put "否" and "是" in the same places, so that a player
// who learned one never taps the other's "是" for a "否".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

const Json* find(const Json& objects, const std::vector<std::string>& path, std::size_t at = 0) {
    for (const Json& o : objects) {
        if (o.value("name", "") != path[at]) continue;
        if (at + 1 == path.size()) return &o;
        if (o.contains("children"))
            if (const Json* found = find(o["children"], path, at + 1)) return found;
    }
    return nullptr;
}

// The button's horizontal place in its dialog, and its caption.
struct Placed {
    float x = 0.0f;
    std::string caption;
};

Placed placed(const Json& scene, std::vector<std::string> path) {
    const Json* o = find(scene["objects"], path);
    EXPECT_NE(o, nullptr) << path.back();
    Placed p;
    if (!o) return p;
    for (const Json& c : (*o)["components"])
        if (c["type"] == "UiRect") p.x = c["fields"]["anchoredPosition"][0].get<float>();
    for (const Json& child : o->value("children", Json::array()))
        for (const Json& c : child["components"])
            if (c["type"] == "Text") p.caption = c["fields"]["text"].get<std::string>();
    return p;
}

Json scene(const char* file) {
    std::ifstream in(std::filesystem::path(TT_SOURCE_DIR) / "assets/scenes" / file);
    return Json::parse(in);
}

TEST(QuitDialogs, PutNoAndYesInTheSamePlaces) {
    const Json menu = scene("main_menu.json"), match = scene("gameplay.json");
    const Placed menuNo = placed(menu, {"ExitCanvas", "ExitDialog", "No"});
    const Placed menuYes = placed(menu, {"ExitCanvas", "ExitDialog", "Yes"});
    const Placed matchNo = placed(match, {"ExitCanvas", "GameExit", "Card", "NoButton"});
    const Placed matchYes = placed(match, {"ExitCanvas", "GameExit", "Card", "YesButton"});
    EXPECT_EQ(menuNo.caption, "否");
    EXPECT_EQ(matchNo.caption, "否");
    EXPECT_EQ(menuYes.caption, "是");
    EXPECT_EQ(matchYes.caption, "是");
    EXPECT_LT(menuNo.x, menuYes.x);
    EXPECT_LT(matchNo.x, matchYes.x);
}

}  // namespace
