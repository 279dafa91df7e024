// The legacy scene in a real window (Mesa's software renderer under Xvfb): a scripted press of A
// writes the crop of the scene's texture through the GPU read-back, and a screenshot shows the
// table, the ball at its serving spot and the score bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/screenshot.h"

namespace fs = std::filesystem;
using testing_support::loadScreenshot;

TEST(LegacyWindow, SceneIsDrawnAndTheAKeyWritesTheCrop) {
    const fs::path dir =
        fs::temp_directory_path() / ("tt_legacy_window_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "legacy.png";
    std::ofstream(dir / "crop.txt") << "frames 10\nkey tap A\nframes 20\n";
    const int status = testing_support::runGameInWindow(dir, "--scene RozedOzarav --script " +
                                                                 (dir / "crop.txt").string() +
                                                                 " --screenshot " + shot.string());
    if (status == 77) GTEST_SKIP() << "no display and no xvfb-run";
    ASSERT_EQ(status, 0) << "see " << (dir / "out.txt");

    // The crop: the centred 256 x 256 of the 256 x 512 table texture, from y 128 up.
    const testing_support::Screenshot crop =
        loadScreenshot(dir / "data/RozedOzarav/Texture/NewScreen.png");
    const testing_support::Screenshot source =
        loadScreenshot(fs::path(TT_SOURCE_DIR) / "assets/textures/table_0.png");
    ASSERT_EQ(source.w, 256);
    ASSERT_EQ(crop.w, 256);
    ASSERT_EQ(crop.h, 256);
    int differ = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            differ += std::memcmp(crop.at(x, y), source.at(x, y + 128), 3) != 0;
    EXPECT_EQ(differ, 0);

    const testing_support::Screenshot img = loadScreenshot(shot);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);
    // The table top beyond the net, right of the centre line: the blue table look.
    const unsigned char* table = img.at(720, 380);
    EXPECT_GT(table[2], table[0] + 60)
        << int(table[0]) << "," << int(table[1]) << "," << int(table[2]);
    // The ball rests at the serving spot in the middle: a few bright white pixels.
    const int white =
        testing_support::countPixels(img, 600, 400, 680, 480, testing_support::isWhite);
    EXPECT_GE(white, 12);
    // The score bar across the top is dark.
    const unsigned char* bar = img.at(640, 50);
    EXPECT_LT(bar[0] + bar[1] + bar[2], 200);
    fs::remove_all(dir);
}
