// The game in a real window (Mesa's software renderer under Xvfb): play some frames, write a
// screenshot and look at it: the table's colour where the table is, the ball at its serve spot,
// the score bar.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/screenshot.h"

namespace fs = std::filesystem;
using testing_support::loadScreenshot;

TEST(GameWindow, ScreenshotShowsTableBallAndScores) {
    const fs::path dir = fs::temp_directory_path() / ("tt_window_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "match.png";
    // The sanitizers' leak check would report the GL driver's own allocations.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " +
                            std::string(TT_SOURCE_DIR) + "/tests/platform/render/with_display.sh " +
                            std::string(TT_BINARY_DIR) + "/src/app/tabletennis --data-dir " +
                            (dir / "data").string() +
                            " --scene GamePlay --frames 30 --size 1280x720 --screenshot " +
                            shot.string() + " >" + (dir / "out.txt").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (status == 77) GTEST_SKIP() << "no display and no xvfb-run";
    ASSERT_EQ(status, 0) << "see " << (dir / "out.txt");
    const testing_support::Screenshot img = loadScreenshot(shot);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);

    // The table top, right of the centre line and beyond the near paddle: the blue table look.
    const unsigned char* table = img.at(720, 380);
    EXPECT_GT(table[2], table[0] + 60)
        << int(table[0]) << "," << int(table[1]) << "," << int(table[2]);
    EXPECT_GT(table[2], table[1] + 20);

    // The ball rests at the player's serve spot, left of the middle: a few bright white pixels.
    int white = 0;
    for (int y = 420; y < 465; ++y)
        for (int x = 485; x < 535; ++x) {
            const unsigned char* p = img.at(x, y);
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    EXPECT_GE(white, 12);

    // The score bar across the top is dark, with a light "0" in it.
    const unsigned char* bar = img.at(640, 50);
    EXPECT_LT(bar[0] + bar[1] + bar[2], 200);
    int light = 0;
    for (int y = 30; y < 80; ++y)
        for (int x = 140; x < 190; ++x) light += img.at(x, y)[0] > 200;
    EXPECT_GT(light, 20);
    fs::remove_all(dir);
}
