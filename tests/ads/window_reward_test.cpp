// The reward flow in a real window (Mesa's software renderer, under Xvfb without a display): the
// watch-video control opens the router's dialog, a scripted click on Yes starts the desktop host's
// rewarded video, which runs to its end and grants the reward; the game resumes. Screenshots of
// the dialog and of the video card are checked here (TT_KEEP_SHOTS=DIR keeps them).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_assets.h"
#include "support/screenshot.h"

namespace fs = std::filesystem;
using ads_test::DemoAssets;
using testing_support::loadScreenshot;

namespace {

bool near(const unsigned char* p, int r, int g, int b, int tol = 14) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

// Runs the game in the window through the display wrapper; 77 when there is no display at all.
int runWindowed(const DemoAssets& demo, const std::string& args) {
    const std::string wrapper =
        std::string(TT_SOURCE_DIR) + "/tests/platform/render/with_display.sh env";
    return demo.run("--size 1280x720 " + args,
                    "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + wrapper);
}

void keep(const fs::path& shot) {
    if (const char* dir = std::getenv("TT_KEEP_SHOTS"); dir && *dir)
        fs::copy_file(shot, fs::path(dir) / shot.filename(), fs::copy_options::overwrite_existing);
}

// The picture after `script` in a window, kept when asked for; an empty one when it failed.
testing_support::Screenshot shotAfter(const std::string& name, const std::string& script) {
    DemoAssets demo("win_" + name);
    const auto file = demo.write(name + ".txt", script);
    const auto shot = demo.dir / ("screenshot_" + name + ".png");
    const int status =
        runWindowed(demo, "--script " + file.string() + " --screenshot " + shot.string());
    EXPECT_EQ(status, 0) << demo.output();
    if (status != 0) return {};
    keep(shot);
    return loadScreenshot(shot);
}

const std::string kOpen = "click Menu/WatchVideo\nframes 3\n";
const std::string kYes = "click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes\nframes 1\n";

}  // namespace

TEST(AdsWindow, RewardDialogThenVideoToTheEndGrantsTheRewardAndResumes) {
    {
        DemoAssets demo("win_flow");
        const auto script = demo.write(
            "flow.txt", kOpen + "expect active AdEmpty/CustomCanvas/Panel/RewardDialog\n" + kYes +
                            "expect timescale 0\nexpect text Menu/Granted \"0\"\n"
                            "seconds 6\nexpect timescale 1\nexpect text Menu/Granted \"1000\"\n"
                            "expect inactive AdEmpty/CustomCanvas/Panel/RewardDialog\nquit\n");
        const auto log = demo.dir / "host.log";
        const int status =
            runWindowed(demo, "--script " + script.string() + " --host-log " + log.string());
        if (status == 77) GTEST_SKIP() << "no display and no xvfb-run";
        ASSERT_EQ(status, 0) << demo.output();
    }
    {
        const testing_support::Screenshot img = shotAfter("reward_dialog", kOpen);
        ASSERT_EQ(img.w, 1280);
        // The dialog's box in the middle, the dimmed menu around it (darker than its #24506B).
        EXPECT_TRUE(near(img.at(640, 250), 0x1E, 0x2A, 0x44))
            << int(img.at(640, 250)[0]) << "," << int(img.at(640, 250)[1]);
        const unsigned char* dim = img.at(60, 60);
        EXPECT_LT(dim[2], 0x6B - 30);
        EXPECT_GT(dim[2], dim[0]);
        // The green Yes button right of the middle, the grey No left of it.
        EXPECT_TRUE(near(img.at(790 - 60, 470), 0x27, 0xAE, 0x60, 40));
        EXPECT_TRUE(near(img.at(490 + 60, 470), 0x5B, 0x64, 0x78, 40));
    }
    {
        const testing_support::Screenshot img =
            shotAfter("video_card", kOpen + kYes + "seconds 1.5\nexpect timescale 0\n");
        ASSERT_EQ(img.w, 1280);
        // The full-window card covers the menu to every corner.
        for (auto [x, y] : {std::pair{5, 5}, std::pair{1274, 5}, std::pair{5, 714},
                            std::pair{1274, 714}, std::pair{640, 600}})
            EXPECT_TRUE(near(img.at(x, y), 15, 18, 31, 12))
                << x << "," << y << ": " << int(img.at(x, y)[0]) << "," << int(img.at(x, y)[1])
                << "," << int(img.at(x, y)[2]);
        // Somewhere in its upper part, the progress bar's fill (ImGui's default histogram colour).
        int fill = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 1280; x += 2) fill += near(img.at(x, y), 230, 179, 0, 30);
        EXPECT_GT(fill, 200);
    }
}
