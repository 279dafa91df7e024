// What a player sees when something fails under the game: progress that cannot be saved (a full
// disk, a data folder that is a file, another copy of the game on the folder) shows a notice in
// the player's language once per cause while the game plays on, and a headless run ends with
// status 1; a match that cannot load gives the loading screen back to the screen it came from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "full_disk.h"
#include "game_process.h"

namespace {

using app_test::GameRun;
using app_test::TestDir;
namespace fs = std::filesystem;

const char* const kCard = "Notices/Canvas/Card";

// Two rewards from the menu's video: the notice comes with the first failed save, is closed, and
// does not come back for the second; the coins count on in memory.
std::string rewardTwice(const std::string& notice, const std::string& yes = "Button_Yes") {
    return R"(frames 1
click Canvas/Menu/WatchVideo
frames 1
click AdEmpty/CustomCanvas/Panel/RewardDialog/)" +
           yes + R"(
frames 3
expect text Canvas/CoinBar/Coins "1000"
expect active Notices/Canvas/Card
expect text Notices/Canvas/Card/Text ")" +
           notice + R"("
click Notices/Canvas/Card/Ok
frames 2
expect inactive Notices/Canvas/Card
click Canvas/Menu/WatchVideo
frames 1
click AdEmpty/CustomCanvas/Panel/RewardDialog/)" +
           yes + R"(
frames 3
expect text Canvas/CoinBar/Coins "2000"
expect inactive Notices/Canvas/Card
quit
)";
}

struct SaveCase {
    const char* name;
    const char* lang;
    const char* notice;
    // Prepares dir/data; an empty reason, or why the case cannot run here.
    std::function<std::string(const TestDir&, std::unique_ptr<app_test::FullDisk>&, int&)> setUp;
};

TEST(PlayerNotices, ProgressThatCannotBeSavedIsToldOncePerCauseAndTheGamePlaysOn) {
    const SaveCase cases[] = {
        {"a full disk", "zh", "无法保存进度：磁盘已满。请腾出空间，否则退出后本次的进度会丢失。",
         [](const TestDir& dir, std::unique_ptr<app_test::FullDisk>& disk, int&) {
             disk = std::make_unique<app_test::FullDisk>(dir / "data");
             return disk->skipReason();
         }},
        {"a data folder that is a file", "en",
         "Progress cannot be saved: the save folder cannot be written to. Check its permissions, "
         "or what you win now is lost when the game quits.",
         [](const TestDir& dir, std::unique_ptr<app_test::FullDisk>&, int&) {
             dir.write("data", "not a folder");
             return std::string();
         }},
        {"another copy holding the folder", "zh",
         "无法保存进度：另一个游戏正在使用存档。请关闭另一个游戏后重新启动，否则退出后本次的进度会"
         "丢失。",
         [](const TestDir& dir, std::unique_ptr<app_test::FullDisk>&, int& lockFd) {
             fs::create_directories(dir / "data");
             lockFd = ::open((dir / "data" / "prefs.lock").c_str(), O_RDWR | O_CREAT, 0644);
             return lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) == 0
                        ? std::string()
                        : std::string("cannot lock the folder here");
         }},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        std::unique_ptr<app_test::FullDisk> disk;
        int lockFd = -1;
        if (const std::string why = c.setUp(dir, disk, lockFd); !why.empty()) {
            std::printf("[ SKIPPED  ] %s: %s\n", c.name, why.c_str());
            continue;
        }
        const std::string script = dir.write("reward.txt", rewardTwice(c.notice));
        const GameRun r = app_test::runGame(
            dir, std::string("--headless --lang ") + c.lang + " --script " + script);
        if (lockFd >= 0) ::close(lockFd);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("progress could not be saved"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("storage:"), std::string::npos) << r.err;
    }
}

TEST(PlayerNotices, AHeadlessRunWhoseWonLevelCannotBeSavedEndsWithStatusOne) {
    TestDir dir;
    dir.write("data", "not a folder");
    const GameRun r = app_test::runGame(dir,
                                        "--headless --autoplay --level 1 --difficulty 0 "
                                        "--seed 3 --matches 1");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("progress could not be saved"), std::string::npos) << r.err;
}

// The game's assets with the match's floor texture damaged: the match scene cannot load.
fs::path brokenAssets(const TestDir& dir) {
    const fs::path assets = dir / "assets";
    fs::copy(fs::path(TT_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "textures" / "floor.png", std::ios::trunc) << "not a picture";
    return assets;
}

TEST(PlayerNotices, AMatchThatCannotLoadGivesBackTheScreenItCameFrom) {
    TestDir dir;
    const std::string env = "TT_ASSETS=" + brokenAssets(dir).string();
    const std::string notice =
        R"(expect text Notices/Canvas/Card/Text "无法载入“GamePlay”，已返回。请重新安装游戏。")";
    const struct {
        const char* from;
        std::string script;
    } cases[] = {
        {"the menu", R"(click Canvas/Menu/Play
frames 1
click Canvas/Difficulty/Easy
frames 1
click Canvas/SelectTeam/Flags/Flag04
frames 1
click Canvas/SelectOpponent/Flags/Flag07
frames 1
expect active LoadingCanvas/Loading
wait-until active Notices/Canvas/Card timeout 8
expect scene MainMenu
expect inactive LoadingCanvas/Loading
expect active Canvas/Menu
)" + notice + R"(
click Canvas/Menu/Store
frames 1
expect active Canvas/Store
quit
)"},
        {"the level select", R"(click Canvas/Menu/Levels
wait-until scene LevelSelect timeout 2
frames 1
click Canvas/Levels/Grid/Level1
wait-until active Notices/Canvas/Card timeout 8
expect scene LevelSelect
)" + notice + R"(
key tap Escape
frames 2
wait-until scene MainMenu timeout 2
quit
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const std::string script = dir.write("load.txt", c.script);
        const GameRun r =
            app_test::runGame(dir, "--headless --lang zh --script " + script, 60, env);
        EXPECT_EQ(r.status, 0) << r.err;
        // The scene error stays on the terminal, naming the file.
        EXPECT_NE(r.err.find("scene error:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("floor.png"), std::string::npos) << r.err;
    }
}

}  // namespace
