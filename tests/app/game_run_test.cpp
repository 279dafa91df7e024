// The game binary from the outside: exit statuses and a headless run of the shipped scenes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
struct GameRun {
    int status;
    std::string err;
};

GameRun runGame(const std::string& args) {
    const fs::path dir = fs::temp_directory_path() / ("tt_app_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string err = (dir / "stderr.txt").string();
    const std::string cmd = std::string(TT_BINARY_DIR) + "/src/app/tabletennis --data-dir " +
                            (dir / "data").string() + " " + args + " >/dev/null 2>" + err;
    const int raw = std::system(cmd.c_str());
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

std::string script(const std::string& name, const std::string& text) {
    const fs::path p = fs::temp_directory_path() / ("tt_app_" + std::to_string(::getpid())) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
}
}  // namespace

TEST(GameBinary, ExitStatuses) {
    EXPECT_EQ(runGame("--headless --frames 10").status, 0);
    EXPECT_EQ(runGame("--help").status, 0);
    const GameRun bad = runGame("--headless --size 0x0");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--size"), std::string::npos);
    EXPECT_EQ(runGame("--frames -1").status, 2);
    EXPECT_EQ(runGame("--what").status, 2);
    const GameRun noScene = runGame("--headless --frames 1 --scene Nowhere");
    EXPECT_EQ(noScene.status, 1);
    EXPECT_NE(noScene.err.find("Nowhere"), std::string::npos);
}

TEST(GameBinary, ScriptDecidesTheRun) {
    const std::string good = script("good.txt",
                                    "# the shipped first scene\nframes 3\nexpect scene MainMenu\n"
                                    "expect active Canvas/Title\nexpect timescale 1\nquit\n");
    EXPECT_EQ(runGame("--headless --scene MainMenu --script " + good).status, 0);

    const std::string failing = script("bad.txt", "frames 2\nexpect scene RozedOzarav\n");
    const GameRun r = runGame("--headless --script " + failing);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(":2:"), std::string::npos) << r.err;

    const std::string malformed = script("malformed.txt", "frames two\n");
    const GameRun m = runGame("--headless --script " + malformed);
    EXPECT_EQ(m.status, 3);
    EXPECT_NE(m.err.find("malformed.txt:1"), std::string::npos) << m.err;
}
