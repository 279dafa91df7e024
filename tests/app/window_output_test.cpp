// A screenshot that cannot be written in full is an error of the run, as any other output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "full_disk.h"
#include "support/screenshot.h"

namespace fs = std::filesystem;

namespace {
// Status and output of a window run that writes its screenshot to `shot`.
int shoot(const fs::path& dir, const fs::path& shot, std::string& out) {
    // A return of 77 means the window could not be opened at all, so callers look at it before
    // they judge the status or the output.
    const int status = testing_support::runGameInWindow(
        dir, "--scene MainMenu --frames 3 --screenshot " + shot.string());
    // If out.txt cannot be opened, the iterators start at the end and `out` becomes empty, so the
    // callers' text checks fail instead of matching old text.
    std::ifstream in(dir / "out.txt");
    out.assign(std::istreambuf_iterator<char>(in), {});
    return status;
}
}  // namespace

TEST(GameWindowOutputs, AScreenshotThatCannotBeWrittenIsAnError) {
    const fs::path dir =
        fs::temp_directory_path() / ("tt_window_out_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string skipped;
    {
        // The inner block ends the disk's life before `dir`, which holds its mount path, is
        // removed below.
        app_test::FullDisk disk(dir / "disk");
        // On Linux every write to /dev/full fails with "No space left on device", so this target
        // needs no setup and is tested even where the small disk cannot be made.
        std::vector<fs::path> targets = {"/dev/full"};
        if (disk.skipReason().empty())
            targets.push_back(disk / "menu.png");
        else
            skipped = disk.skipReason();
        for (const fs::path& shot : targets) {
            std::string out;
            const int status = shoot(dir, shot, out);
            if (status == 77) GTEST_SKIP() << "no display and no xvfb-run";
            EXPECT_EQ(status, 1) << shot << ": " << out;
            EXPECT_NE(out.find("--screenshot: cannot write the screenshot " + shot.string()),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
            // /dev/full is a device node that exists before and after the run, so only the target
            // on the small disk can show that the partial file was deleted.
            if (shot != "/dev/full") {
                EXPECT_FALSE(fs::exists(shot)) << "a cut-off picture is not left behind";
            }
        }
    }
    if (!HasFailure()) fs::remove_all(dir);
    // GTEST_SKIP returns from the test, so it stands after the cleanup and after the /dev/full
    // checks have run.
    if (!skipped.empty()) GTEST_SKIP() << "tested on /dev/full only: " << skipped;
}

// The player quits from the menu's exit dialog before the script's last frame: no picture is
// taken, and that is not a success.
TEST(GameWindowOutputs, ARunThatEndsBeforeItsLastFrameTookNoScreenshot) {
    const fs::path dir =
        fs::temp_directory_path() / ("tt_window_quit_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The click on Yes ends the run early in the script; the 120 frames after it put the last
    // frame, where the picture is due, well out of reach.
    std::ofstream(dir / "quit.txt") << "frames 1\nkey tap Escape\nframes 2\n"
                                       "expect active ExitCanvas/ExitDialog\n"
                                       "click ExitCanvas/ExitDialog/Yes\nframes 120\n";
    const fs::path shot = dir / "menu.png";
    std::string out;
    const int status = testing_support::runGameInWindow(
        dir, "--script " + (dir / "quit.txt").string() + " --screenshot " + shot.string());
    if (status == 77) GTEST_SKIP() << "no display and no xvfb-run";
    std::ifstream in(dir / "out.txt");
    out.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("--screenshot: the run ended before its last frame"), std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(shot));
    if (!HasFailure()) fs::remove_all(dir);
}
