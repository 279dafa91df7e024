// The game binary from the outside: exit statuses and a headless run of the shipped scenes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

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
                                    "expect active Canvas/Menu/Title\nexpect timescale 1\nquit\n");
    EXPECT_EQ(runGame("--headless --scene MainMenu --script " + good).status, 0);

    const std::string failing = script("bad.txt", "frames 2\nexpect scene RozedOzarav\n");
    const GameRun r = runGame("--headless --script " + failing);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(":2:"), std::string::npos) << r.err;

    // The game's own commands: the autoplay player takes over, serves and wins a point.
    const std::string autoplay =
        script("autoplay.txt",
               "autoplay on\nwait-until scene GamePlay\nseconds 20\nautoplay off\n"
               "expect text Canvas/PlayerScore \"0\"\n");
    const GameRun a = runGame("--headless --scene GamePlay --seed 1 --script " + autoplay);
    EXPECT_EQ(a.status, 3);  // the player's score is no longer 0
    EXPECT_NE(a.err.find("autoplay.txt:5"), std::string::npos) << a.err;

    const std::string malformed = script("malformed.txt", "frames two\n");
    const GameRun m = runGame("--headless --script " + malformed);
    EXPECT_EQ(m.status, 3);
    EXPECT_NE(m.err.find("malformed.txt:1"), std::string::npos) << m.err;
}

// One whole match with real physics, the computer against the autoplay player, must end by the
// scoring rules: 11 points with a lead of two, or two clear from deuce.
TEST(GameBinary, AutoplayMatchIsDecidedByTheScoringRules) {
    const fs::path report =
        fs::temp_directory_path() / ("tt_app_" + std::to_string(::getpid())) / "report.json";
    for (const char* difficulty : {"0", "2"}) {
        const GameRun r =
            runGame(std::string("--headless --autoplay --matches 1 --seed 3 --difficulty ") +
                    difficulty + " --report " + report.string());
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream in(report);
        const auto j = nlohmann::json::parse(in);
        EXPECT_EQ(j["unfinished"], 0);
        EXPECT_EQ(j["player_wins"].get<int>() + j["computer_wins"].get<int>(), 1);
        const int p = j["points"]["player"];
        const int c = j["points"]["computer"];
        const int winner = std::max(p, c);
        const int loser = std::min(p, c);
        EXPECT_TRUE((winner == 11 && loser <= 9) || (loser >= 10 && winner == loser + 2))
            << p << "-" << c;
        EXPECT_EQ(j["player_wins"] == 1, p > c);
        EXPECT_GE(j["rallies"].get<int>(), p + c);  // every point ends a rally
    }
}
