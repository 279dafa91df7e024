// The desktop host's cards through the game binary, headless, as a player clicks them: each
// card's close control closes it, a click on the card beside it reaches nothing beneath, the
// interstitial over a lost level keeps its buttons from the player until it is closed, and the
// native card lives in the panel it was asked for in (the lost level's on DREX, the menu's
// loading screen on ZU) and not a screen longer.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "demo_assets.h"

using ads_test::DemoAssets;

namespace {

// A scene whose whole screen is a button: whatever click reaches it shows "Marker".
void writeBackdropScene(const DemoAssets& demo) {
    const auto file = demo.assets / "scenes" / "ads_demo.json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(file));
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& o : scene.at("objects"))
        if (o.value("name", "") != "Menu") objects.push_back(o);
    objects.push_back(nlohmann::json::parse(R"({"name": "Under", "components": [{"type": "Canvas"}],
      "children": [{"name": "Backdrop", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
        {"type": "Image", "fields": {"color": "#24506B"}},
        {"type": "Button", "fields": {"onClick": [{"target": "Marker", "active": true}]}}]}]})"));
    objects.push_back({{"name", "Marker"}, {"active", false}});
    scene["objects"] = objects;
    std::ofstream(file) << scene.dump(1);
}

// A hard level 9 with nobody playing is soon lost.
const std::string kLose = R"(wait-until scene GamePlay timeout 5
frames 2
click MatchPanels/Instruction_Panel/Card/StartButton
wait-until active MatchPanels/LevelFailed timeout 400
frames 2
)";
const std::string kLoseArgs = " --scene GamePlay --level 9 --difficulty 2";

}  // namespace

TEST(AdCards, EachCardClosesByItsControlAndAClickBesideItReachesNothingBeneath) {
    struct Case {
        const char* card;
        std::string ask;  // what the script does to have it shown
        const char* path;
        int beside;  // reference pixels left of the close control's centre, still on the card
    } cases[] = {
        {"banner", "send AdEmpty Btn_EnableShowBanner\nframes 1\n", "HostCards/Inline/Banner", 60},
        {"native", "send AdEmpty ADShowNative_IntervalTime\nframes 1\n", "HostCards/Inline/Native",
         100},
        {"interstitial", "send AdEmpty ADShowChaPing\nframes 1\nseconds 3\n",
         "HostCards/Modal/Interstitial", 200},
        {"more games", "send AdEmpty ADShowMoreExciting\nframes 1\n", "HostCards/Modal/MoreGames",
         200},
    };
    for (const Case& c : cases) {
        DemoAssets demo("cards");
        writeBackdropScene(demo);
        const std::string p = c.path;
        const auto script =
            demo.write("card.txt",
                       "frames 2\n" + c.ask + "expect active " + p + "\nclick " + p +
                           "/Close dx -" + std::to_string(c.beside) + "\nframes 1\nexpect active " +
                           p + "\nexpect inactive Marker\nclick " + p + "/Close\nframes 1\n" +
                           "expect inactive " + p + "\nexpect inactive Marker\n" +
                           // Where no card lies, the backdrop does take the click.
                           "click Under/Backdrop\nframes 1\nexpect active Marker\n");
        EXPECT_EQ(demo.run("--headless --script " + script.string()), 0) << c.card << "\n"
                                                                         << demo.output();
    }
}

TEST(AdCards, TheInterstitialOverALostLevelKeepsItsButtonsFromThePlayerUntilClosed) {
    app_test::TestDir dir;
    const std::string script = dir.write("lost.txt", kLose + R"(
expect active HostCards/Modal/Interstitial
expect inactive HostCards/Modal/Interstitial/Close
expect text HostCards/Modal/Interstitial/Countdown "You can close this in 3 s"
click MatchPanels/LevelFailed/Card/RetryButton
frames 3
expect inactive LoadingCanvas/LoadingScreen
seconds 3
expect active HostCards/Modal/Interstitial/Close
click HostCards/Modal/Interstitial/Close dx -200
frames 1
expect active HostCards/Modal/Interstitial
click HostCards/Modal/Interstitial/Close
frames 1
expect inactive HostCards/Modal/Interstitial
click MatchPanels/LevelFailed/Card/RetryButton
frames 1
expect active LoadingCanvas/LoadingScreen
)");
    const auto run = app_test::runGame(
        dir, "--headless --script " + script + kLoseArgs + " --channel TUKA", 120);
    EXPECT_EQ(run.status, 0) << run.err;
}

// The back key over a full-window card is the card's: nothing until its countdown ends, then it
// closes it; the match under it never opens its exit dialog.
TEST(AdCards, TheBackKeyClosesTheTopCardAndNothingUnderItHearsIt) {
    app_test::TestDir dir;
    const std::string script = dir.write("back.txt", kLose + R"(
expect active HostCards/Modal/Interstitial
key tap Escape
frames 2
expect active HostCards/Modal/Interstitial
expect inactive ExitCanvas/GameExit
seconds 3
key down Escape
frames 3
key up Escape
frames 1
expect inactive HostCards/Modal/Interstitial
expect inactive ExitCanvas/GameExit
key tap Escape
frames 2
expect active ExitCanvas/GameExit
)");
    const auto run = app_test::runGame(
        dir, "--headless --script " + script + kLoseArgs + " --channel TUKA", 120);
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(AdCards, TheNativeCardLivesInThePanelItWasAskedForInAndNotAScreenLonger) {
    {
        // DREX asks for a native card instead of the interstitial: it sits in the lost level's
        // panel, leaves its buttons to the player, and stays behind when the player leaves.
        app_test::TestDir dir;
        const std::string script = dir.write("drex.txt", kLose + R"(
expect active HostCards/Inline/Native
click HostCards/Inline/Native/Close dx -100
frames 1
expect active HostCards/Inline/Native
expect active MatchPanels/LevelFailed
click MatchPanels/LevelFailed/Card/MenuButton
wait-until scene MainMenu timeout 5
frames 2
expect inactive HostCards/Inline/Native
click Canvas/Menu/Store
frames 2
expect inactive HostCards/Inline/Native
)");
        const auto run = app_test::runGame(
            dir, "--headless --script " + script + kLoseArgs + " --channel DREX", 120);
        EXPECT_EQ(run.status, 0) << run.err;
    }
    {
        // ZU asks for one as the match loads: in the menu's loading screen, closed by its control.
        app_test::TestDir dir;
        const std::string script = dir.write("zu.txt", R"(frames 2
click Canvas/Menu/Play
frames 1
click Canvas/Difficulty/Easy
frames 1
click Canvas/SelectTeam/Flags/Flag04
frames 1
click Canvas/SelectOpponent/Flags/Flag07
frames 2
expect active LoadingCanvas/Loading
expect active HostCards/Inline/Native
click HostCards/Inline/Native/Close
frames 1
expect inactive HostCards/Inline/Native
wait-until scene GamePlay timeout 6
frames 2
expect inactive HostCards/Inline/Native
)");
        const auto run =
            app_test::runGame(dir, "--headless --script " + script + " --channel ZU", 120);
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

TEST(AdCards, WithTheBannerUpThePausePanelAndItsOwnCardStillTakeTheirClicks) {
    app_test::TestDir dir;
    const std::string script = dir.write("pause.txt", R"(wait-until scene GamePlay timeout 5
frames 2
send AdEmpty Btn_EnableShowBanner
click MatchPanels/Instruction_Panel/Card/StartButton
seconds 1
click Canvas/PauseButton
frames 2
expect active HostCards/Inline/Banner
expect active ads/NativeCanvas
click ads/NativeCanvas/Card/Close
frames 1
expect inactive ads/NativeCanvas
click MatchPanels/PausePanel/Card/ResumeButton
frames 1
expect timescale 1
expect active HostCards/Inline/Banner
)");
    const auto run =
        app_test::runGame(dir, "--headless --script " + script + " --scene GamePlay --level 2");
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(AdCards, AScriptSendingWhatNoComponentTakesFailsTheRun) {
    DemoAssets demo("send");
    const auto script = demo.write("send.txt", "frames 1\nsend AdEmpty ADShowBannerTwice\n");
    EXPECT_EQ(demo.run("--headless --script " + script.string()), 3);
    EXPECT_NE(demo.output().find("no component there takes ADShowBannerTwice"), std::string::npos)
        << demo.output();
}
