// What a player's terminal shows: the errors that concern the player, not the game's diagnostics
// (those with --verbose), and a plain headless start that could never end says so at once.
#include <gtest/gtest.h>

#include <string>

#include "game_process.h"
#include "platform/core/log.h"

using app_test::GameRun;
using app_test::runGame;
using app_test::TestDir;
namespace log = engine::log;

TEST(Terminal, QuietShowsOnlyErrorsEachPrefixedOnce) {
    log::setEnabled(true);
    struct Case {
        bool quiet;
        void (*write)(std::string_view);
        const char* message;
        const char* shown;  // on standard output and error together
    } cases[] = {
        {false, log::info, "awake()...", "awake()...\n"},
        {false, log::reportError, "no receiver", "error: no receiver\n"},
        {false, log::warning, "audio: none", "warning: audio: none\n"},
        {false, log::reportError, "scene error: bad.json", "scene error: bad.json\n"},
        {false, log::reportError, "storage: cannot save", "error: storage: cannot save\n"},
        {true, log::info, "awake()...", ""},
        {true, log::reportError, "no receiver", "error: no receiver\n"},
        {true, log::reportError, "scene error: bad.json", "scene error: bad.json\n"},
    };
    for (const Case& c : cases) {
        log::setQuiet(c.quiet);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.write(c.message);
        std::fflush(stdout);
        const std::string shown =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown, c.shown) << c.message << (c.quiet ? " quiet" : "");
    }
    log::setQuiet(false);

    // A sink (the game log's recorder) still gets every line when quiet.
    std::string got;
    log::setQuiet(true);
    log::setSink([&](log::Level, std::string_view line, bool) { got += std::string(line) + ";"; });
    log::info("ADShowBanner");
    log::reportError("scene error: x");
    log::setSink({});
    log::setQuiet(false);
    EXPECT_EQ(got, "ADShowBanner;scene error: x;");
}

TEST(Terminal, APlainStartPrintsNothingAndVerboseTheDiagnostics) {
    TestDir dir;
    const GameRun plain = runGame(dir, "--headless --frames 30");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out + plain.err, "");
    const GameRun verbose = runGame(dir, "--headless --frames 30 --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.out.find("awake()...\n"), std::string::npos) << verbose.out;
}

// Without a display play.sh runs the game headless, where nobody can play the menu: it stops at
// once, before building, with what to do instead.
TEST(Terminal, PlayScriptHeadlessWithNothingToDoStopsWithAHint) {
    TestDir dir;
    for (const char* args : {"", "--headless", "--headless --scene GamePlay"}) {
        const std::string out = (dir / "out.txt").string();
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 " +
                                std::string(TT_SOURCE_DIR) + "/play.sh " + args + " >" + out +
                                " 2>&1";
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << args;
        const std::string said = app_test::readAll(out);
        EXPECT_NE(said.find("--autoplay"), std::string::npos) << args << ": " << said;
        EXPECT_NE(said.find("--frames"), std::string::npos) << said;
    }
}
