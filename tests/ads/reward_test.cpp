// The reward and loop dialogs with a recording host: offers, Yes and No through the dialogs' own
// buttons, the host's reports, the note that a video paid nothing, and the loading panel in paused
// time.
#include <gtest/gtest.h>

#include "ads_world.h"
#include "platform/host/desktop_host.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

using namespace ads_test;
using Methods = std::vector<std::string>;

namespace {
const std::string kReward = "AdEmpty/CustomCanvas/Panel/RewardDialog";
const std::string kLoop = "AdEmpty/CustomCanvas/Panel/LoopDialog";
// Unlike the two dialogs, the note does not exist from the start: looking it up gives null until a
// video has paid nothing.
const std::string kNote = "AdEmpty/CustomCanvas/NoRewardNote";
}  // namespace

class RewardTest : public AdsWorld {
  protected:
    // The frame after loading lets the router start, so each test begins with a started router on
    // TUKA. A test that needs another channel loads its own.
    void SetUp() override {
        loadRouter("TUKA");
        step();
    }
    // The click is handled inside the call, so the tests check its effects without running a
    // frame.
    void press(const std::string& path) { at(path).getComponent<engine::Button>()->click(); }
    void offer() {
        // The action counts its runs instead of setting a flag, so a reward paid twice is noticed.
        router().ShowRewardPanel("是否观看广告获取1000金币", [this] { ++granted; });
    }
    int granted = 0;
};

TEST_F(RewardTest, OfferThenYesPausesRequestsAndRewardGrantsOnceAndResumes) {
    offer();
    EXPECT_TRUE(at(kReward).activeSelf());
    EXPECT_EQ(at(kReward + "/Text_Dialog").getComponent<engine::Text>()->text,
              "是否观看广告获取1000金币");
    EXPECT_TRUE(host->calls.empty()) << "nothing is requested until the player answers";
    EXPECT_EQ(rt.timeScale(), 1.0f);

    press(kReward + "/Button_Yes");
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_FALSE(at(kReward).activeSelf());
    EXPECT_EQ(host->calls, (std::vector<engine::host::HostCall>{{"ADShowReward", {"Reward"}}}));

    // The first report uses up the stored action, which is why the second finds nothing to grant.
    report("Reward");
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    report("Reward");
    EXPECT_EQ(granted, 1) << "a second report grants nothing more";
}

TEST_F(RewardTest, AVideoClosedEarlyGrantsNothingAndANoteSaysSoForTwoSeconds) {
    // The desktop host as in a window: the video plays as a card until the player closes it.
    auto desktop = std::make_shared<engine::host::DesktopHost>(
        engine::host::DesktopHostOptions{.headless = false});
    // The desktop host takes the place of the recording one, so this test looks at the screen
    // objects and the grant count, not at host->calls.
    engine::host::setBridge(desktop);
    desktop->attach(rt);
    offer();
    press(kReward + "/Button_Yes");
    step(60);  // a second of the video's four
    EXPECT_EQ(rt.findByPath(kNote), nullptr) << "no note before any report";
    at("HostCards/Modal/Video/Close").getComponent<engine::Button>()->click();
    step();  // the host's report arrives
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    ASSERT_TRUE(at(kNote).activeInHierarchy());
    EXPECT_EQ(at(kNote + "/Text").getComponent<engine::Text>()->text, AdEmpty::kNoRewardNote);
    rt.setTimeScale(0.0f);  // it goes in real time, whatever paused the game
    // At 60 frames a second, 110 frames are about 1.8 seconds and the note is still shown. The
    // next 15 make 125, about 2.1 seconds, just past its two.
    step(110);
    EXPECT_TRUE(at(kNote).activeSelf());
    step(15);
    EXPECT_FALSE(at(kNote).activeSelf());

    // Offered again and watched to the end: the reward, and no note.
    rt.setTimeScale(1.0f);
    offer();
    press(kReward + "/Button_Yes");
    // Four seconds of video, plus five frames of margin for the end and the report.
    step(4 * 60 + 5);
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(at(kNote).activeSelf());
}

TEST_F(RewardTest, FailGrantsNothingResumesAndKeepsTheOfferForTheNextSuccess) {
    offer();
    press(kReward + "/Button_Yes");
    report("fail: the video was closed early");
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    // The action survives a failure, so the "Reward" at the end of the test pays without a new
    // offer.
    EXPECT_TRUE(router().onReward);
    // Only the exact text pays: "reward" differs in case and "Rewardx" merely begins with the
    // right word.
    for (const char* other : {"", "reward", "Rewardx"}) {
        report(other);
        EXPECT_EQ(granted, 0) << '"' << other << '"';
    }
    report("Reward");
    EXPECT_EQ(granted, 1);
}

TEST_F(RewardTest, NoAsksForAnInterstitialOrOnDrexANativeAdAndGrantsNothing) {
    for (auto [channel, method] :
         {std::pair{"TUKA", "ADShowChaPing"}, std::pair{"DREX", "ADShowNative"}}) {
        // SetUp has already loaded a router, and a router survives scene loads. Without the reset
        // the new one would give way to it and the channel would stay TUKA.
        AdEmpty::ResetProcessState();
        loadRouter(channel);
        step();
        // Calls from loading and starting are dropped, so the list below holds the request of No
        // alone.
        host->calls.clear();
        offer();
        press(kReward + "/Button_No");
        EXPECT_FALSE(at(kReward).activeSelf());
        EXPECT_EQ(rt.timeScale(), 1.0f);
        EXPECT_EQ(methods(), Methods{method}) << channel;
        EXPECT_EQ(granted, 0);
    }
}

TEST_F(RewardTest, EmptyOfferRequestsAtOnceWithoutDialogOrPause) {
    router().ShowRewardPanel("", [this] { ++granted; });
    EXPECT_FALSE(at(kReward).activeSelf());
    // The pause belongs to the Yes button, which this path skips.
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_EQ(methods(), Methods{"ADShowReward"});
    report("Reward");
    EXPECT_EQ(granted, 1);
}

TEST_F(RewardTest, OneArgumentOfferRequestsAtOnceAndYesRequestsAgain) {
    // The form with a text alone both shows the dialog and sends a request. Yes then sends a
    // second one and, unlike the first, pauses the game.
    rt.findByPath("AdEmpty")->sendMessage("ShowRewardPanel", std::string("观看广告增加金币"));
    EXPECT_TRUE(at(kReward).activeSelf());
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_EQ(methods(), Methods{"ADShowReward"});
    press(kReward + "/Button_Yes");
    EXPECT_EQ(methods(), (Methods{"ADShowReward", "ADShowReward"}));
    EXPECT_EQ(rt.timeScale(), 0.0f);
    report("Reward");
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_FALSE(router().onReward) << "its action ran (and grants nothing in this game)";
}

TEST_F(RewardTest, RewardKindIsTheFirstPhraseOfTheTableThatTheTextContains) {
    // The text names the map first and diamonds second, yet the result is the kind for diamonds,
    // whose phrase stands earlier in the table.
    EXPECT_EQ(AdEmpty::RewardKindOf("观看广告解锁地图，观看广告增加钻石"), 3)
        << "table order, not text order";
    EXPECT_EQ(AdEmpty::RewardKindOf("观看广告免费复活"), 5);
    EXPECT_EQ(AdEmpty::RewardKindOf("是否观看广告获取1000金币"), 0);
}

TEST_F(RewardTest, TheCallbackResumesEvenWhenSomethingElsePaused) {
    // No offer is pending and the pause is not the router's own. The report still sets the scale
    // to 1 instead of restoring an earlier value.
    rt.setTimeScale(0.0f);
    report("fail");
    EXPECT_EQ(rt.timeScale(), 1.0f);
}

TEST_F(RewardTest, ButtonListenersAreAddedOnceWhateverTheNumberOfOffers) {
    offer();
    offer();
    offer();
    // With a listener added for each offer, the single press below would send three requests.
    EXPECT_EQ(at(kReward + "/Button_Yes").getComponent<engine::Button>()->onClick.size(), 1u);
    press(kReward + "/Button_Yes");
    EXPECT_EQ(methods(), Methods{"ADShowReward"});
}

TEST_F(RewardTest, LoopDialogYesPausesAndGrantsNothingNoAsksForAnInterstitial) {
    offer();
    // The action of the offer is removed, so the one found after Yes must have been set by the
    // loop dialog.
    router().onReward = nullptr;
    ASSERT_TRUE(router().LoopDialog());
    // The test shows the loop dialog itself; LoopDialog() is used just to check that it can be
    // found.
    at(kLoop).setActive(true);
    press(kLoop + "/Button_Yes");
    EXPECT_FALSE(at(kLoop).activeSelf());
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_EQ(methods(), Methods{"ADShowReward"});
    EXPECT_TRUE(router().onReward) << "an action that does nothing";
    report("Reward");
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(rt.timeScale(), 1.0f);

    host->calls.clear();
    at(kLoop).setActive(true);
    press(kLoop + "/Button_No");
    EXPECT_FALSE(at(kLoop).activeSelf());
    EXPECT_EQ(methods(), Methods{"ADShowChaPing"});
}

TEST_F(RewardTest, CanvasLookupFindsTheRoutersOwnCanvas) {
    ASSERT_TRUE(router().m_Canvas());
    EXPECT_EQ(router().m_Canvas()->path(), "AdEmpty/CustomCanvas");
    EXPECT_TRUE(router().m_Canvas()->compareTag("CustomCanvas"));
}

TEST_F(RewardTest, InputKeepsThePanelShownWhilePausedThenHidesItAfterTwoSeconds) {
    auto& panel = rt.createObject("Loading");
    panel.setActive(false);
    // The panel is shown within the message itself, before any frame runs.
    rt.findByPath("AdEmpty")->sendMessage("Input", &panel);
    EXPECT_TRUE(panel.activeSelf());
    rt.setTimeScale(0.0f);
    step(300);  // five real seconds, no scaled time
    EXPECT_TRUE(panel.activeSelf());
    rt.setTimeScale(1.0f);
    // The two seconds count in scaled time: 100 frames are about 1.7 seconds, and 30 more bring it
    // to about 2.2.
    step(100);
    EXPECT_TRUE(panel.activeSelf());
    step(30);
    EXPECT_FALSE(panel.activeSelf());
}
