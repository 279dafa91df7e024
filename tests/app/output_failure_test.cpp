// Outputs that cannot be written in full are errors of the run (status 1, a message naming the
// file), on a full disk as on /dev/full, and never leave a short file that passes for a whole one.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "full_disk.h"
#include "game_process.h"

namespace fs = std::filesystem;
using app_test::FullDisk;
using app_test::GameRun;
using app_test::runGame;
using app_test::TestDir;

namespace {
struct Output {
    const char* option;
    const char* run;        // what makes the run write it
    bool removedWhenShort;  // written once at the end; the host log is written as calls come
};
const Output kOutputs[] = {
    {"--stats", "--headless --frames 5", true},
    {"--host-log", "--headless --frames 5", false},  // the menu asks the host for its channel
    {"--report", "--headless --autoplay --matches 1", true},
};
}  // namespace

// The same runs on a disk with room: what the failures below would have cut short.
TEST(Outputs, AreWrittenWhole) {
    TestDir dir;
    for (const Output& o : kOutputs) {
        const fs::path file = dir / "out.txt";
        const GameRun r = runGame(dir, std::string(o.run) + " " + o.option + " " + file.string());
        ASSERT_EQ(r.status, 0) << o.option << ": " << r.err;
        const std::string text = app_test::readAll(file);
        if (o.option == std::string("--host-log")) {
            EXPECT_EQ(text, "get platformName\n");
        } else {
            ASSERT_TRUE(nlohmann::json::accept(text)) << o.option << ": " << text;
            const auto j = nlohmann::json::parse(text);
            EXPECT_TRUE(j.contains(o.option == std::string("--stats") ? "frames" : "matches"));
        }
    }
}

TEST(Outputs, OnDevFullAreErrors) {
    TestDir dir;
    for (const Output& o : kOutputs) {
        const GameRun r = runGame(dir, std::string(o.run) + " " + o.option + " /dev/full");
        EXPECT_EQ(r.status, 1) << o.option << ": " << r.err;
        EXPECT_NE(r.err.find(std::string(o.option) + ": cannot write"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

TEST(Outputs, OnAFullDiskAreErrorsAndLeaveNoShortFile) {
    TestDir dir;
    FullDisk disk(dir / "disk");
    if (!disk.skipReason().empty()) GTEST_SKIP() << disk.skipReason();
    for (const Output& o : kOutputs) {
        const fs::path file = disk / "out.txt";
        const GameRun r = runGame(dir, std::string(o.run) + " " + o.option + " " + file.string());
        EXPECT_EQ(r.status, 1) << o.option << ": " << r.err;
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        if (o.removedWhenShort) {
            EXPECT_FALSE(fs::exists(file)) << o.option;
        }
        fs::remove(file);
    }
}
