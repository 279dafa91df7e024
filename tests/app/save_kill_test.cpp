// A kill at any instant of an action leaves the save before the action or after it, never half
// of it: the game is stopped (SIGKILL, through strace's fault injection) at each rename in turn,
// the one system call that makes a save take effect, during a purchase and during a won level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game_process.h"

namespace {

using app_test::TestDir;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// The entries an action changes, as they read in the save; missing entries read as their default.
struct State {
    int coins, level, table3;
    bool operator==(const State&) const = default;
};

State readState(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return {0, 1, 0};
    const Json j = Json::parse(in);  // a torn file throws, and fails the test
    return {j.value("coins", 0), j.value("level", 1), j.value("isBuyTable3", 0)};
}

std::string str(const State& s) {
    return "coins " + std::to_string(s.coins) + ", level " + std::to_string(s.level) + ", table " +
           std::to_string(s.table3);
}

bool straceWorks() {
    return std::system("strace -f -qq -o /dev/null -e trace=rename true >/dev/null 2>&1") == 0;
}

// Runs `args` over and over with a fresh copy of `start` (when not empty), killed at the 1st,
// 2nd, ... rename, until a run ends by itself; after each, the save must be `before` or `after`.
// Returns the number of kills.
int killAtEveryRename(const TestDir& dir, const std::string& start, const std::string& args,
                      const State& before, const State& after) {
    int kills = 0;
    for (int n = 1; n < 40; ++n) {
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        if (!start.empty()) std::ofstream(dir / "data" / "prefs.json") << start;
        // LeakSanitizer cannot run under a tracer.
        const std::string prefix =
            "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=rename -e "
            "inject=rename:"
            "signal=KILL:when=" +
            std::to_string(n);
        const app_test::GameRun r = app_test::runGame(dir, "--headless " + args, 300, prefix);
        const State got = readState(dir / "data" / "prefs.json");
        const bool killed = r.status == 128 + SIGKILL || r.status == -1;
        EXPECT_TRUE(got == before || (got == after))
            << "killed at rename " << n << ": " << str(got) << "\n"
            << r.err;
        if (!killed) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(got, after) << "the whole run: " << str(got);
            return kills;
        }
        ++kills;
    }
    ADD_FAILURE() << "the run never ended by itself";
    return kills;
}

TEST(SaveKill, APurchaseIsSavedWholeOrNotAtAll) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TestDir dir;
    const std::string script = dir.write("buy.txt", R"(frames 1
click Canvas/Menu/Store
frames 1
click Canvas/Store/Tables
frames 1
click Canvas/SelectTable/Table2/Buy
frames 2
expect text Canvas/CoinBar/Coins "200"
quit
)");
    const int kills = killAtEveryRename(dir, R"({"coins": 1000})", "--lang zh --script " + script,
                                        {1000, 1, 0}, {200, 1, 1});
    EXPECT_GE(kills, 1);
}

TEST(SaveKill, AWonLevelIsSavedWholeOrNotAtAll) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TestDir dir;
    const int kills = killAtEveryRename(dir, "",
                                        "--autoplay --level 1 --difficulty 0 --seed 3 "
                                        "--matches 1",
                                        {0, 1, 0}, {50, 2, 0});
    EXPECT_GE(kills, 1);
}

}  // namespace
