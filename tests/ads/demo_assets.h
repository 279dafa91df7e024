// A scratch asset folder for running the game binary on a demo scene: the shipped router object
// and a watch-video control (the main menu's WatchVideo) whose coins show in a text, beside links
// to the shipped textures, sounds and advertisements.
#pragma once

#include <filesystem>
#include <string>

namespace ads_test {

struct DemoAssets {
    std::filesystem::path dir;     // scratch folder of the case (removed at the end)
    std::filesystem::path assets;  // dir/assets, for TT_ASSETS
    explicit DemoAssets(const std::string& label);
    ~DemoAssets();
    // Writes `text` to dir/NAME and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;
    // Runs the game binary with TT_ASSETS set and `args`; its output goes to dir/out.txt.
    // Returns the exit status (-1 when it did not exit normally).
    int run(const std::string& args, const std::string& env = "") const;
    std::string output() const;
    bool keep = false;
};

}  // namespace ads_test
