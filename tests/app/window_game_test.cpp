// The game in a real window (Mesa's software renderer under Xvfb): play some frames, write a
// screenshot and look at it: the table's colour where the table is, the ball at its serve spot,
// the score bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/screenshot.h"

namespace fs = std::filesystem;
using testing_support::loadScreenshot;

TEST(GameWindow, ScreenshotShowsTableBallAndScores) {
    const fs::path dir = fs::temp_directory_path() / ("tt_window_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "match.png";
    // A level without the tutorial's cards; the level opens on its instruction panel.
    const fs::path script = dir / "start.txt";
    std::ofstream(script) << "frames 2\nclick MatchPanels/Instruction_Panel/Card/StartButton\n"
                             "frames 28\n";
    const int status = testing_support::runGameInWindow(
        dir, "--scene GamePlay --level 2 --script " + script.string() + " --screenshot " +
                 shot.string());
    if (status == 77) GTEST_SKIP() << "no display and no xvfb-run";
    ASSERT_EQ(status, 0) << "see " << (dir / "out.txt");
    const testing_support::Screenshot img = loadScreenshot(shot);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);

    // The table top, right of the centre line and beyond the near paddle: the blue table look.
    const unsigned char* table = img.at(720, 450);
    EXPECT_GT(table[2], table[0] + 60)
        << int(table[0]) << "," << int(table[1]) << "," << int(table[2]);
    EXPECT_GT(table[2], table[1] + 20);

    // The ball rests at the player's serve spot, left of the middle: a few bright white pixels.
    const int white =
        testing_support::countPixels(img, 510, 520, 560, 565, testing_support::isWhite);
    EXPECT_GE(white, 12);

    // The score bar across the top is dark, with a light "0" in it.
    const unsigned char* bar = img.at(640, 50);
    EXPECT_LT(bar[0] + bar[1] + bar[2], 200);
    const int light = testing_support::countPixels(
        img, 140, 30, 190, 80, [](const unsigned char* p) { return p[0] > 200; });
    EXPECT_GT(light, 20);
    fs::remove_all(dir);
}
