// The game binary from the outside: exit statuses and a headless run of the shipped scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game_process.h"

namespace fs = std::filesystem;
using app_test::GameRun;
using app_test::runGame;
using app_test::TestDir;

TEST(GameBinary, ExitStatuses) {
    TestDir dir;
    EXPECT_EQ(runGame(dir, "--headless --frames 10").status, 0);
    EXPECT_EQ(runGame(dir, "--help").status, 0);
    const GameRun bad = runGame(dir, "--headless --size 0x0");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--size"), std::string::npos);
    EXPECT_EQ(runGame(dir, "--frames -1").status, 2);
    EXPECT_EQ(runGame(dir, "--what").status, 2);
    EXPECT_EQ(runGame(dir, "--headless --frames 1 --scene GamePlay --level 10").status, 0);
}

// Names that the game's own data must confirm are bad command lines, told with what would do.
TEST(GameBinary, UnknownSceneAndLevelBeyondTheLastAreCommandLineErrors) {
    TestDir dir;
    const GameRun scene = runGame(dir, "--headless --frames 1 --scene Nowhere");
    EXPECT_EQ(scene.status, 2);
    EXPECT_NE(scene.err.find("\"Nowhere\""), std::string::npos) << scene.err;
    EXPECT_NE(scene.err.find("MainMenu, LevelSelect, GamePlay, RozedOzarav"), std::string::npos)
        << scene.err;
    EXPECT_EQ(scene.err.find("error: scene error"), std::string::npos) << scene.err;

    // Also from the menu, where the match scene is not loaded yet.
    for (const char* start : {"--scene GamePlay", ""}) {
        const GameRun level =
            runGame(dir, std::string("--headless --frames 1 --level 11 ") + start);
        EXPECT_EQ(level.status, 2) << start;
        EXPECT_NE(level.err.find("1 to 10"), std::string::npos) << level.err;
    }
}

TEST(GameBinary, ScriptDecidesTheRun) {
    TestDir dir;
    const std::string good =
        dir.write("good.txt",
                  "# the shipped first scene\nframes 3\nexpect scene MainMenu\n"
                  "expect active Canvas/Menu/Title\nexpect timescale 1\nquit\n");
    EXPECT_EQ(runGame(dir, "--headless --scene MainMenu --script " + good).status, 0);

    const std::string failing = dir.write("bad.txt", "frames 2\nexpect scene RozedOzarav\n");
    const GameRun r = runGame(dir, "--headless --script " + failing);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(":2:"), std::string::npos) << r.err;

    // The game's own commands: the autoplay player takes over, serves and wins a point.
    const std::string autoplay =
        dir.write("autoplay.txt",
                  "autoplay on\nwait-until scene GamePlay\nseconds 20\nautoplay off\n"
                  "expect text Canvas/PlayerScore \"0\"\n");
    const GameRun a = runGame(dir, "--headless --scene GamePlay --seed 1 --script " + autoplay);
    EXPECT_EQ(a.status, 3);  // the player's score is no longer 0
    EXPECT_NE(a.err.find("autoplay.txt:5"), std::string::npos) << a.err;
}

// A script that cannot be used is a bad command line (2), told at once: 3 is for a check that
// failed while the game ran.
TEST(GameBinary, ScriptThatCannotBeReadIsACommandLineError) {
    TestDir dir;
    fs::create_directories(dir / "folder.txt");
    struct Case {
        std::string file;
        const char* mustSay;
    } cases[] = {
        {dir.write("malformed.txt", "frames two\n"), "malformed.txt:1"},
        {(dir / "folder.txt").string(), "folder"},
        {"/dev/zero", "not a regular file"},  // read for good before
        {"/proc/self/mem", "cannot read"},    // every read fails
        {(dir / "missing.txt").string(), "missing.txt"},
        {dir.write("big.txt", std::string(5u << 20, '#')), "larger than"},
    };
    for (const Case& c : cases) {
        const GameRun r = runGame(dir, "--headless --script " + c.file, 60);
        EXPECT_EQ(r.status, 2) << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.mustSay), std::string::npos) << c.file << ": " << r.err;
    }
}

// One whole match with real physics, the computer against the autoplay player, must end by the
// scoring rules: 11 points with a lead of two, or two clear from deuce.
TEST(GameBinary, AutoplayMatchIsDecidedByTheScoringRules) {
    TestDir dir;
    const fs::path report = dir / "report.json";
    for (const char* difficulty : {"0", "2"}) {
        const GameRun r =
            runGame(dir, std::string("--headless --autoplay --matches 1 --seed 3 --difficulty ") +
                             difficulty + " --report " + report.string());
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream in(report);
        const auto j = nlohmann::json::parse(in);
        EXPECT_EQ(j["unfinished"], 0);
        EXPECT_EQ(j["stuck_rallies"], 0) << "a serve's wait is not a ball at rest";
        EXPECT_EQ(j["player_wins"].get<int>() + j["computer_wins"].get<int>(), 1);
        const int p = j["points"]["player"];
        const int c = j["points"]["computer"];
        const int winner = std::max(p, c);
        const int loser = std::min(p, c);
        EXPECT_TRUE((winner == 11 && loser <= 9) || (loser >= 10 && winner == loser + 2))
            << p << "-" << c;
        EXPECT_EQ(j["player_wins"] == 1, p > c);
        EXPECT_GE(j["rallies"].get<int>(), p + c);  // every point ends a rally
        EXPECT_EQ(j["pro"], false);
        EXPECT_EQ(j["player"], "autoplay");
        for (const char* side : {"player", "computer"}) {
            const auto& spins = j["spins"][side];
            EXPECT_EQ(spins["flat"].get<int>(), j["serves"][side]["total"].get<int>() +
                                                    j["strokes"][side]["total"].get<int>())
                << side << ": a classic ball never spins";
        }
    }
}

// Pro mode's shots in the report: where the player's strokes land, and both sides' spins; every
// serve and stroke is counted under one kind of spin.
TEST(GameBinary, ProReportCountsLandingsAndSpins) {
    TestDir dir;
    const fs::path report = dir / "report.json";
    const GameRun r = runGame(dir,
                              "--headless --autoplay --pro --matches 2 --seed 3 --difficulty 2 "
                              "--report " +
                                  report.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in);
    const auto& landings = j["player_landings"];
    EXPECT_GE(landings["count"].get<int>(), 10);
    EXPECT_GT(landings["x"]["sd"].get<double>(), 0.3) << "the aim varies";
    EXPECT_GT(landings["z"]["p5"].get<double>(), 0.0) << "on the computer's half";
    EXPECT_LT(landings["z"]["p95"].get<double>(), 3.5);
    for (const char* side : {"player", "computer"}) {
        const auto& spins = j["spins"][side];
        const int counted = spins["flat"].get<int>() + spins["topspin"].get<int>() +
                            spins["backspin"].get<int>() + spins["sidespin"].get<int>();
        EXPECT_EQ(counted,
                  j["serves"][side]["total"].get<int>() + j["strokes"][side]["total"].get<int>())
            << side;
    }
    EXPECT_GT(j["spins"]["player"]["topspin"].get<int>(), 0) << "its forward drags";
    int kinds = 0;
    for (const char* kind : {"topspin", "backspin", "sidespin"})
        kinds += j["spins"]["computer"][kind].get<int>() > 0;
    EXPECT_EQ(kinds, 3) << "the hardest computer uses every spin";
}

// Pro mode as the difficulty panel saved it, with a player who only serves: the computer wins
// every rally, and a rally with no input is over within a few strokes.
TEST(GameBinary, ProModeGivesAStillPlayerNothing) {
    TestDir dir;
    fs::create_directories(dir / "data");
    dir.write("data/settings.json", R"({"pro": 1})");
    const fs::path report = dir / "report.json";
    const GameRun r =
        runGame(dir, "--headless --autoplay still --matches 1 --seed 3 --difficulty 1 --report " +
                         report.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["pro"], true) << "the saved switch";
    EXPECT_EQ(j["player"], "still");
    EXPECT_EQ(j["points"]["player"], 0);
    EXPECT_EQ(j["points"]["computer"], 11);
    EXPECT_EQ(j["rallies"], 11) << "one point a rally";
    EXPECT_EQ(j["stuck_rallies"], 0);
    EXPECT_EQ(j["strokes"]["player"]["in"], 0) << "a still paddle only blocks";
    EXPECT_LE(j["rally_strokes_max"].get<int>(), 3);
    EXPECT_LE(j["longest_rally_seconds"].get<double>(), 10.0);
    EXPECT_GE(j["computer_landings"]["count"].get<int>(), 5);
    EXPECT_GT(j["computer_landings"]["z"]["sd"].get<double>(), 0.0);
}

// Matches where none can be played end with a reason, not after the time limit.
TEST(GameBinary, MatchesWithoutAMatchToPlayEndWithStatus1) {
    TestDir dir;
    const GameRun r = runGame(dir,
                              "--headless --autoplay --matches 1 --scene MainMenu --report " +
                                  (dir / "report.json").string(),
                              60);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("no match to play"), std::string::npos) << r.err;
    std::ifstream in(dir / "report.json");
    EXPECT_EQ(nlohmann::json::parse(in)["unfinished"], 1);
}
