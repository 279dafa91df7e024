// The whole game through its own entry point, headless, driven by scripts as a player would:
// the menu's set-up into a match, the outcome with its reward and unlock, the next level, the
// return to the menu, the store, and what a restart keeps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class CareerRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tt_career_run_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Runs the game on this test's data folder; the status, and standard error in `err`.
    int run(const std::string& args) {
        const fs::path errFile = dir / "stderr.txt";
        const std::string cmd = std::string(TT_BINARY_DIR) + "/src/app/tabletennis --headless " +
                                "--data-dir " + (dir / "data").string() + " " + lang + " " + args +
                                " >/dev/null 2>" + errFile.string();
        const int raw = std::system(cmd.c_str());
        std::ifstream in(errFile);
        err.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    int play(const std::string& name, const std::string& text, const std::string& args = "") {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return run("--script " + p.string() + " " + args);
    }
    nlohmann::json saved() {
        std::ifstream in(dir / "data" / "prefs.json");
        return nlohmann::json::parse(in);
    }

    fs::path dir;
    std::string err;
    // The scripts read the game's own Chinese texts; a run in English sets this to "--lang en".
    std::string lang = "--lang zh";
};

// The set-up path of the menu: difficulty, own flag, opponent; the match loads 3 s later.
const char* const kSetUp = R"(
click Canvas/Menu/Play
frames 1
click Canvas/Difficulty/Easy
frames 1
click Canvas/SelectTeam/Flags/Flag04
frames 1
click Canvas/SelectOpponent/Flags/Flag07
frames 1
expect active LoadingCanvas/Loading
wait-until scene GamePlay timeout 6
frames 2
)";

// The tutorial's three messages read, then the autoplay player wins level 1.
const std::string kTutorialWon = R"(click Levels/Level1/TutorialCanvas/MsgPanel/Msg1/OkButton
frames 1
seconds 3.1
click Levels/Level1/TutorialCanvas/MsgPanel/Msg2/OkButton
frames 1
seconds 3.1
click Levels/Level1/TutorialCanvas/MsgPanel/Msg3/OkButton
frames 1
autoplay on
wait-until active MatchPanels/LevelComplete timeout 400
autoplay off
)";

const char* const kInstruction = "MatchPanels/Instruction_Panel/Card/InstructionText";

TEST_F(CareerRun, FromTheMenuThroughAWonLevelToTheNextAndBackToTheMenu) {
    const std::string script =
        std::string("expect scene MainMenu\n") + "expect text Canvas/CoinBar/Coins \"0\"\n" +
        kSetUp + "expect text " + kInstruction +
        " \"第1关：新手教学\\n跟着提示练习拖动、发球和斜线回球，然后赢下比赛\"\n" +
        R"(expect timescale 0
expect text Canvas/ScoreBar/Level "第1关"
click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
expect timescale 1
)" + kTutorialWon +
        R"(expect text Canvas/ScoreBar/Wallet/Coins "50"
click MatchPanels/LevelComplete/Card/NextButton
frames 3
expect text )" +
        kInstruction +
        R"( "第2关：赢下一场11分的比赛"
expect text Canvas/ScoreBar/Level "第2关"
click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
click Canvas/PauseButton
frames 1
expect timescale 0
click MatchPanels/PausePanel/Card/MenuButton
wait-until scene MainMenu timeout 2
frames 1
expect text Canvas/CoinBar/Coins "50"
)" + kSetUp +
        "expect text " + kInstruction + " \"第2关：赢下一场11分的比赛\"\nquit\n";
    ASSERT_EQ(play("career.txt", script, "--seed 3"), 0) << err;
    const nlohmann::json prefs = saved();
    EXPECT_EQ(prefs["coins"], 50);
    EXPECT_EQ(prefs["level"], 2) << "winning the highest unlocked level opens the next";

    // A new process starts again at level 1, whatever is unlocked; the level select opens
    // exactly the unlocked levels.
    ASSERT_EQ(play("again.txt",
                   std::string("frames 1\n") + kSetUp + "expect text " + kInstruction +
                       " \"第1关：新手教学\\n跟着提示练习拖动、发球和斜线回球，然后赢下比赛\"\n"
                       R"(click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
click Canvas/PauseButton
frames 1
click MatchPanels/PausePanel/Card/MenuButton
wait-until scene MainMenu timeout 2
frames 1
click Canvas/Menu/Levels
wait-until scene LevelSelect timeout 2
frames 1
expect interactable Canvas/Levels/Grid/Level2
expect disabled Canvas/Levels/Grid/Level3
expect active Canvas/Levels/Grid/Level3/Lock
expect inactive Canvas/Levels/Grid/Level2/Lock
click Canvas/Levels/Grid/Level2
wait-until scene GamePlay timeout 5
frames 2
expect text )" + kInstruction +
                       " \"第2关：赢下一场11分的比赛\"\nquit\n"),
              0)
        << err;
}

// The back key never stops a loading screen's wait, and the dialog it opens is the top-most one.
TEST_F(CareerRun, BackKeyDuringLoadingIsIgnoredAndItsDialogIsOnTop) {
    // The exit dialog that the back key opens takes the clicks.
    EXPECT_EQ(play("menu.txt", R"(frames 1
key tap Escape
frames 2
expect active ExitCanvas/ExitDialog
click ExitCanvas/ExitDialog/No
frames 1
expect inactive ExitCanvas/ExitDialog
quit
)"),
              0)
        << err;

    EXPECT_EQ(play("retry.txt", std::string("frames 1\n") + kSetUp + R"(
click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
click Canvas/PauseButton
frames 1
click MatchPanels/PausePanel/Card/RetryButton
frames 1
expect active LoadingCanvas/LoadingScreen
key tap Escape
frames 2
expect inactive ExitCanvas/GameExit
expect timescale 1
wait-until active MatchPanels/Instruction_Panel timeout 3
quit
)"),
              0)
        << err;
}

// Escape on every screen: the open dialog closes as its "no" would, the level select and the older
// rally lead back to the menu, and the menu's own panels step back as before.
TEST_F(CareerRun, BackKeyClosesTheTopDialogOrGoesBackOneScreen) {
    EXPECT_EQ(play("menu.txt", R"(frames 1
key tap Escape
frames 2
expect active ExitCanvas/ExitDialog
key tap Escape
frames 2
expect inactive ExitCanvas/ExitDialog
expect active Canvas/Menu
click Canvas/Menu/RateUs
frames 1
key tap Escape
frames 2
expect inactive Canvas/RateUs
expect inactive ExitCanvas/ExitDialog
click Canvas/Menu/WatchVideo
frames 1
expect active AdEmpty/CustomCanvas/Panel/RewardDialog
key tap Escape
frames 2
expect inactive AdEmpty/CustomCanvas/Panel/RewardDialog
expect inactive ExitCanvas/ExitDialog
expect text Canvas/CoinBar/Coins "0"
expect active HostCards/Modal/Interstitial
seconds 3
click HostCards/Modal/Interstitial/Close
frames 1
click Canvas/Menu/Store
frames 1
click Canvas/Store/Tables
frames 1
key tap Escape
frames 2
expect active Canvas/Store
key tap Escape
frames 2
expect active Canvas/Menu
click Canvas/Menu/Levels
wait-until scene LevelSelect timeout 2
frames 1
key tap Escape
wait-until scene MainMenu timeout 2
quit
)"),
              0)
        << err;
    // In the match the back key always asks whether to leave, over the pause panel too; 否 goes
    // back to the running match.
    EXPECT_EQ(play("match.txt", std::string("frames 1\n") + kSetUp + R"(
key tap Escape
frames 2
expect active ExitCanvas/GameExit
expect timescale 0
click ExitCanvas/GameExit/Card/NoButton
frames 1
expect inactive ExitCanvas/GameExit
expect inactive MatchPanels/Instruction_Panel
expect timescale 1
click Canvas/PauseButton
frames 1
key tap Escape
frames 2
expect active ExitCanvas/GameExit
click ExitCanvas/GameExit/Card/NoButton
frames 1
expect inactive MatchPanels/PausePanel
expect timescale 1
quit
)"),
              0)
        << err;
    EXPECT_EQ(
        play("rally.txt", "frames 5\nkey tap Escape\nwait-until scene MainMenu timeout 2\nquit\n",
             "--scene RozedOzarav"),
        0)
        << err;
}

TEST_F(CareerRun, CoinsFromTheVideoBuyAndChooseInTheStoreAndARestartKeepsItAll) {
    const char* const shop = R"(
frames 1
click Canvas/Menu/WatchVideo
frames 1
click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes
frames 3
expect text Canvas/CoinBar/Coins "1000"
expect timescale 1
click Canvas/Menu/Store
frames 1
click Canvas/Store/Tables
frames 1
click Canvas/SelectTable/Table2/Buy
frames 1
expect text Canvas/CoinBar/Coins "200"
expect active Canvas/SelectTable/Table2/Select
click Canvas/SelectTable/Table2/Select
frames 1
expect active Canvas/SelectTable/Table2/Chosen
expect active Canvas/SelectTable/Table0/Select
click Canvas/SelectTable/Table3/Buy
frames 1
expect active Canvas/EnoughCoins
expect text Canvas/CoinBar/Coins "200"
key tap Escape
frames 2
expect inactive Canvas/EnoughCoins
key tap Escape
frames 2
expect active Canvas/Store
click Canvas/Store/Rackets
frames 1
click Canvas/SelectRacket/Racket1/Buy
frames 1
click Canvas/SelectRacket/Racket1/Select
frames 1
expect text Canvas/CoinBar/Coins "0"
quit
)";
    ASSERT_EQ(play("shop.txt", shop), 0) << err;
    const nlohmann::json prefs = saved();
    EXPECT_EQ(prefs["coins"], 0);
    EXPECT_EQ(prefs["isBuyTable3"], 1);
    EXPECT_EQ(prefs["isSelectTable"], 2);
    EXPECT_EQ(prefs["isBuyRacket2"], 1);
    EXPECT_EQ(prefs["isSelectRacket"], 1);

    // A new process: the store shows what was bought and chosen, and the match uses it.
    const std::string again = std::string(R"(
frames 1
expect text Canvas/CoinBar/Coins "0"
click Canvas/Menu/Store
frames 1
click Canvas/Store/Tables
frames 1
expect active Canvas/SelectTable/Table2/Chosen
expect active Canvas/SelectTable/Table0/Select
expect active Canvas/SelectTable/Table1/Buy
key tap Escape
frames 2
click Canvas/Store/Rackets
frames 1
expect active Canvas/SelectRacket/Racket1/Chosen
key tap Escape
frames 2
key tap Escape
frames 2
expect active Canvas/Menu
)") + kSetUp + R"(
click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
click Canvas/PauseButton
frames 1
expect active MatchPanels/PausePanel/Card/Gear/RacketSlot/Racket1
expect inactive MatchPanels/PausePanel/Card/Gear/RacketSlot/Racket0
expect active MatchPanels/PausePanel/Card/Gear/TableSlot/Table2
expect inactive MatchPanels/PausePanel/Card/Gear/TableSlot/Table0
quit
)";
    ASSERT_EQ(play("again.txt", again), 0) << err;
}

// With --matches, each decided level shows its outcome before the retry, so the saved coins and
// unlocked level follow the rules over the run: level 1 won twice pays twice and unlocks once; the
// cases share one data folder.
TEST_F(CareerRun, RunsOfMatchesPayAndUnlockByTheRules) {
    struct Case {
        const char* args;
        int complete, failed, coins, unlocked;
    } cases[] = {
        {"--level 1 --difficulty 0 --seed 3 --matches 2", 2, 0, 100, 2},
        {"--level 2 --difficulty 2 --seed 3 --matches 1", 0, 1, 100, 2},
        // A won match and enough returns: a replay of a lower level pays but unlocks nothing.
        {"--level 4 --difficulty 0 --seed 3 --matches 1", 1, 0, 150, 2},
        // A won match with too few returns leaves the level open until its countdown ends it.
        {"--level 10 --difficulty 0 --seed 1 --matches 1", 0, 1, 150, 2},
    };
    for (const Case& c : cases) {
        const fs::path report = dir / "report.json";
        ASSERT_EQ(run(std::string("--autoplay --report ") + report.string() + " " + c.args), 0)
            << err;
        std::ifstream in(report);
        const auto j = nlohmann::json::parse(in);
        EXPECT_EQ(j["levels"]["complete"], c.complete) << c.args;
        EXPECT_EQ(j["levels"]["failed"], c.failed) << c.args;
        EXPECT_EQ(j["coins"], c.coins) << c.args;
        EXPECT_EQ(j["unlocked_level"], c.unlocked) << c.args;
        EXPECT_EQ(saved()["coins"], c.coins) << c.args;
    }
}

// The language chosen in the settings panel holds for the next start and every screen of the career
// path shows it; choosing Chinese again brings back the game's own texts exactly.
TEST_F(CareerRun, EnglishChosenInTheSettingsShowsOnEveryScreenAndChineseComesBackExactly) {
    const char* const choose = R"(frames 1
click Canvas/Menu/Settings
frames 1
expect active SettingsCanvas/Panel
click SettingsCanvas/Panel/Card/Language/%s
frames 1
expect text Canvas/Menu/Play/Label "%s"
key tap Escape
frames 2
expect inactive SettingsCanvas/Panel
quit
)";
    auto chooseScript = [&](const char* option, const char* play) {
        char text[512];
        std::snprintf(text, sizeof text, choose, option, play);
        return std::string(text);
    };
    ASSERT_EQ(play("english.txt", chooseScript("English", "Play")), 0) << err;
    auto settings = [&] {
        std::ifstream in(dir / "data" / "settings.json");
        return nlohmann::json::parse(in);
    };
    EXPECT_EQ(settings()["language"], 1) << "the panel's choice is saved";

    // A new start, with no language on the command line: the saved English everywhere.
    lang.clear();
    const std::string english =
        std::string(R"(frames 1
expect text Canvas/Menu/Play/Label "Play"
expect text Canvas/Menu/Levels/Label "Levels"
click Canvas/Menu/Store
frames 1
expect text Canvas/Store/Title "Store"
expect text Canvas/Store/Subtitle "Unlock new tables and paddles with coins"
key tap Escape
frames 2
click Canvas/Menu/Levels
wait-until scene LevelSelect timeout 2
frames 1
expect text Canvas/Levels/Title "Select a Level"
expect text Canvas/Levels/Grid/Level1/Sub "Level 1"
key tap Escape
wait-until scene MainMenu timeout 2
frames 1
click Canvas/Menu/Play
frames 1
expect text Canvas/Difficulty/Title "Choose Difficulty"
click Canvas/Difficulty/Easy
frames 1
click Canvas/SelectTeam/Flags/Flag04
frames 1
click Canvas/SelectOpponent/Flags/Flag07
frames 1
wait-until scene GamePlay timeout 6
frames 2
expect text Canvas/ScoreBar/Level "Level 1"
expect text )") +
        kInstruction +
        R"( "Level 1: Tutorial\nFollow the tips to practise dragging, serving and cross-court returns, then win the match"
click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
click Canvas/PauseButton
frames 1
expect text MatchPanels/PausePanel/Card/Title "Paused"
expect text MatchPanels/PausePanel/Card/ResumeButton/Label "Resume"
click MatchPanels/PausePanel/Card/ResumeButton
frames 1
)" + kTutorialWon +
        R"(expect text MatchPanels/LevelComplete/Card/Title "Victory!"
expect text MatchPanels/LevelComplete/Card/NextButton/Label "Next Level"
quit
)";
    ASSERT_EQ(play("in_english.txt", english, "--seed 3"), 0) << err;

    // Back to Chinese in the panel: the next start reads the game's own texts, exactly.
    ASSERT_EQ(play("chinese.txt", chooseScript("Chinese", "开始比赛")), 0) << err;
    EXPECT_EQ(settings()["language"], 0);
    ASSERT_EQ(
        play("in_chinese.txt",
             std::string(R"(frames 1
expect text Canvas/Menu/Levels/Label "关卡模式"
expect text Canvas/Menu/WatchVideo/Label "免费金币 +1000"
click Canvas/Menu/Store
frames 1
expect text Canvas/Store/Subtitle "用金币解锁新的球台和球拍"
key tap Escape
frames 2
)") + kSetUp + "expect text Canvas/ScoreBar/Level \"第1关\"\nexpect text " +
                 kInstruction +
                 " \"第1关：新手教学\\n跟着提示练习拖动、发球和斜线回球，然后赢下比赛\"\nquit\n"),
        0)
        << err;
}

// The way of play is chosen on the difficulty panel, saved, offered again as chosen, and shown in
// the match's score bar.
TEST_F(CareerRun, TheModeChosenIsRingedSavedAndShownInTheScoreBar) {
    auto settings = [&] {
        std::ifstream in(dir / "data" / "settings.json");
        return nlohmann::json::parse(in);
    };
    ASSERT_EQ(play("choose.txt", R"(frames 1
click Canvas/Menu/Play
frames 1
expect text Canvas/Difficulty/Classic/Label "经典"
expect text Canvas/Difficulty/Classic/Hint "经典：挡住来球就能回球，原汁原味"
expect text Canvas/Difficulty/Pro/Label "专业"
expect text Canvas/Difficulty/Pro/Hint "专业：电脑预判、调动落点，挥拍才能进攻"
expect active Canvas/Difficulty/Classic/Chosen
expect inactive Canvas/Difficulty/Pro/Chosen
click Canvas/Difficulty/Pro
frames 1
expect active Canvas/Difficulty/Pro/Chosen
expect inactive Canvas/Difficulty/Classic/Chosen
click Canvas/Difficulty/Back
frames 1
)" + std::string(kSetUp) + R"(expect text Canvas/ScoreBar/Mode "专业"
quit
)"),
              0)
        << err;
    EXPECT_EQ(settings()["pro"], 1);
    ASSERT_EQ(play("again.txt", R"(frames 1
click Canvas/Menu/Play
frames 1
expect active Canvas/Difficulty/Pro/Chosen
click Canvas/Difficulty/Classic
frames 1
expect inactive Canvas/Difficulty/Pro/Chosen
click Canvas/Difficulty/Back
frames 1
)" + std::string(kSetUp) + R"(expect text Canvas/ScoreBar/Mode "经典"
quit
)"),
              0)
        << err;
    EXPECT_EQ(settings()["pro"], 0);
}

// In the match a second back press answers the quit question as 否 does, over the pause panel
// too; R asks before it leaves for the rally scene, and 否 there lets the match go on.
TEST_F(CareerRun, BackAgainClosesTheQuitQuestionAndRAsksBeforeLeaving) {
    EXPECT_EQ(play("back.txt", std::string("frames 1\n") + kSetUp + R"(
click MatchPanels/Instruction_Panel/Card/StartButton
frames 1
key tap Escape
frames 2
expect active ExitCanvas/GameExit
expect timescale 0
key tap Escape
frames 2
expect inactive ExitCanvas/GameExit
expect timescale 1
expect scene GamePlay
click Canvas/PauseButton
frames 1
key tap Escape
frames 2
expect active ExitCanvas/GameExit
key tap Escape
frames 2
expect inactive ExitCanvas/GameExit
expect inactive MatchPanels/PausePanel
expect timescale 1
key tap R
frames 2
expect active ExitCanvas/RallyQuestion
expect timescale 0
expect scene GamePlay
click ExitCanvas/RallyQuestion/Card/NoButton
frames 1
expect inactive ExitCanvas/RallyQuestion
expect timescale 1
key tap R
frames 2
key tap Escape
frames 2
expect active ExitCanvas/GameExit
key tap Escape
frames 2
expect inactive ExitCanvas/GameExit
expect inactive ExitCanvas/RallyQuestion
expect timescale 1
key tap R
frames 2
click ExitCanvas/RallyQuestion/Card/YesButton
wait-until scene RozedOzarav timeout 2
expect timescale 1
quit
)"),
              0)
        << err;
}

// Level 1's tutorial through the binary: a drag and a serve by pointer move it on, no 知道了
// pressed; meanwhile the computer has not scored.
TEST_F(CareerRun, TheTutorialMovesOnWhenThePlayerDragsAndServes) {
    EXPECT_EQ(play("tutorial.txt", R"(wait-until scene GamePlay timeout 5
frames 2
click MatchPanels/Instruction_Panel/Card/StartButton
frames 2
expect active Levels/Level1/TutorialCanvas/MsgPanel/Msg1
seconds 4
expect active Levels/Level1/TutorialCanvas/MsgPanel/Msg1
pointer down 640 131
frames 2
pointer move 400 131
frames 5
pointer move 880 131
frames 5
pointer move 640 131
frames 5
expect inactive Levels/Level1/TutorialCanvas/MsgPanel/Msg1
seconds 3.2
expect active Levels/Level1/TutorialCanvas/MsgPanel/Msg2
seconds 4
expect text Canvas/AiScore "0"
pointer move 610 125
frames 2
pointer move 580 118
frames 2
pointer move 560 140
frames 12
pointer move 562 158
frames 10
expect inactive Levels/Level1/TutorialCanvas/MsgPanel/Msg2
quit
)",
                   "--scene GamePlay --level 1"),
              0)
        << err;
}

// A damaged settings.json costs only the settings: the game starts on the defaults and keeps the
// damaged file aside.
TEST_F(CareerRun, ADamagedSettingsFileGivesTheDefaultsAndIsSetAside) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.json") << "{\"music\": 0, \"language\": 1";
    ASSERT_EQ(play("damaged.txt", R"(frames 1
expect text Canvas/Menu/Play/Label "开始比赛"
click Canvas/Menu/Settings
frames 1
expect text SettingsCanvas/Panel/Card/Music/Switch/Label "开"
quit
)"),
              0)
        << err;
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

}  // namespace
