// The channel switch, the native-advertisement panel through the SDK stand-in, the empty facade
// and the shipped scenes' advertisement content.
#include <gtest/gtest.h>

#include "ads/native_ad_panel.h"
#include "ads_world.h"
#include "platform/core/log.h"
#include "platform/host/native_ad.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace ads_test;

class PanelsTest : public AdsWorld {};

TEST_F(PanelsTest, PlatHidesItsObjectExceptOnDrex) {
    const std::string platObj = sceneObject("main_menu.json", "DrexCanvas").dump();
    // DREX has to stay the last case: its scene is still loaded after the loop, and the click on
    // MoreGames below relies on it.
    for (auto [channel, visible] :
         {std::pair{"TUKA", false}, std::pair{"ZU", false}, std::pair{"DREX", true}}) {
        load("{\"objects\": []}");  // the previous case's switch goes with its scene
        loadRouter(channel, platObj);
        step();
        EXPECT_EQ(at("DrexCanvas/MoreGames").activeSelf(), visible) << channel;
    }
    // On DREX the control asks for the "more games" page.
    host->calls.clear();
    at("DrexCanvas/MoreGames").getComponent<engine::Button>()->click();
    // The full list is compared, so one click must make exactly one request.
    EXPECT_EQ(methods(), std::vector<std::string>{"MoreExciting"});
}

namespace {
// The shipped "ads" object with its panel's component enabled, as a scene that shows it would have.
std::string adsObject(const std::string& placement = "TT_NATIVE_MATCH") {
    // This is a local copy, so the edits below do not reach other tests. The loop takes each
    // component by reference, otherwise the changes would be lost before dump().
    engine::Json ads = sceneObject("gameplay.json", "ads");
    for (auto& c : ads["components"])
        if (c["type"] == "NativeAdTest") {
            // The component starts off, so each test decides for itself when the panel is enabled
            // or shown.
            c["enabled"] = false;
            c["fields"]["pIdNative"] = placement;
        }
    return ads.dump();
}
}  // namespace

TEST_F(PanelsTest, NativePanelEnablingDisablingAndReEnablingLoadsAFreshAdEachTime) {
    loadRouter("TUKA", adsObject());
    step();
    auto* panel = at("ads").getComponent<NativeAdTest>();
    ASSERT_TRUE(panel);
    engine::log::setEnabled(true);  // the router switched it off; the panel's lines are wanted here
    // Dropping the earlier lines lets the exact comparison below see just what the panel writes.
    logs.lines.clear();

    panel->setEnabled(true);
    // The first ad is kept for the rest of the test, to check that it is invalidated and that
    // enabling the panel again brings a different one.
    auto first = panel->ad();
    ASSERT_TRUE(first);
    EXPECT_TRUE(at("ads/NativeCanvas").activeSelf());
    // No frame has run since setEnabled(true), so the canvas and both lines must come from the
    // enabling itself.
    EXPECT_EQ(logs.lines,
              (std::vector<std::string>{"Native ad loading...", "Native ad ready to load."}));
    step();
    EXPECT_EQ(at("ads/NativeCanvas/Card/Title").getComponent<engine::Text>()->text,
              "Table Tennis Pro League");
    EXPECT_EQ(at("ads/NativeCanvas/Card/CallToAction/Label").getComponent<engine::Text>()->text,
              "Install");
    EXPECT_TRUE(logs.contains("Images loaded."));
    EXPECT_FALSE(at("ads/NativeCanvas/Card/Cover").getComponent<engine::Image>()->texture)
        << "\"Images loaded.\" comes before any image";
    // The texts were there after one frame, the pictures come later. Thirty more frames are enough
    // for all three, without fixing the exact frame of their arrival.
    step(30);
    EXPECT_TRUE(at("ads/NativeCanvas/Card/Cover").getComponent<engine::Image>()->texture);
    EXPECT_TRUE(at("ads/NativeCanvas/Card/Icon").getComponent<engine::Image>()->texture);
    EXPECT_TRUE(at("ads/NativeCanvas/Card/AdChoices").getComponent<engine::Image>()->texture);
    EXPECT_TRUE(logs.contains("Native ad logged impression."));

    at("ads/NativeCanvas/Card/CallToAction").getComponent<engine::Button>()->click();
    EXPECT_TRUE(logs.contains("Native ad clicked."));

    panel->setEnabled(false);
    // Disabling the component ends the ad at once, before any frame. The component itself lives
    // on, whatever its log line says, and is enabled again below.
    EXPECT_FALSE(first->isValid());
    EXPECT_TRUE(logs.contains("NativeAdTest was destroyed!"));

    panel->setEnabled(true);
    ASSERT_TRUE(panel->ad());
    EXPECT_NE(panel->ad(), first);
    EXPECT_TRUE(panel->ad()->isValid());
    // The new ad must not bring the old one back to life.
    EXPECT_FALSE(first->isValid());
    step();
    EXPECT_TRUE(panel->ad()->isLoaded());

    // The level manager's hooks: hide and show the panel.
    at("ads").sendMessage("hideNativeAd");
    // The hooks act at once, so no frame is needed between a message and its check.
    EXPECT_FALSE(at("ads/NativeCanvas").activeSelf());
    // Close is activated by hand, so the click below does not depend on whether the card shows the
    // button at this moment.
    at("ads/NativeCanvas/Card/Close").setActive(true);
    at("ads").sendMessage("showNativeAd");
    EXPECT_TRUE(at("ads/NativeCanvas").activeSelf());
    at("ads/NativeCanvas/Card/Close").getComponent<engine::Button>()->click();
    EXPECT_FALSE(at("ads/NativeCanvas").activeSelf());
}

// The match scene keeps the panel's component off and reaches it through the pause hooks only:
// the pictures still arrive.
TEST_F(PanelsTest, NativePanelShownByItsHookWhileDisabledGetsItsImages) {
    loadRouter("TUKA", adsObject());
    step();
    auto* panel = at("ads").getComponent<NativeAdTest>();
    ASSERT_TRUE(panel);
    // Called directly on a component that was never enabled. Loading the pictures must therefore
    // not depend on the component being enabled, which the check after the frames confirms.
    panel->showNativeAd();
    step(30);
    EXPECT_FALSE(panel->enabled());
    EXPECT_TRUE(at("ads/NativeCanvas/Card/Cover").getComponent<engine::Image>()->texture);
    EXPECT_TRUE(at("ads/NativeCanvas/Card/Icon").getComponent<engine::Image>()->texture);
    EXPECT_TRUE(at("ads/NativeCanvas/Card/AdChoices").getComponent<engine::Image>()->texture);
}

TEST_F(PanelsTest, NativePanelOnAnUnknownPlacementLogsTheErrorAndStaysShown) {
    loadRouter("TUKA", adsObject("NO_SUCH_PLACEMENT"));
    step();
    // The router's first frame switched the log off; without this the error line would never reach
    // logs.
    engine::log::setEnabled(true);
    at("ads").getComponent<NativeAdTest>()->setEnabled(true);
    step();
    bool found = false;
    // rfind with position 0 tests for a prefix. The same line must also name the placement, so an
    // error about something else does not count.
    for (const auto& l : logs.lines)
        found |= l.rfind("Native ad failed to load with error: ", 0) == 0 &&
                 l.find("NO_SUCH_PLACEMENT") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_TRUE(at("ads/NativeCanvas").activeSelf());
}

TEST_F(PanelsTest, FacadeMessagesChangeNothing) {
    loadRouter("TUKA", adsObject());
    step();
    // With the component off, the canvas could become active only through one of the messages, so
    // the last check of the test is about them alone.
    at("ads").getComponent<NativeAdTest>()->setEnabled(false);
    for (const char* m :
         {"showVideoAd", "LoadInterstitial", "ShowRewardedAd", "ShowInterstitial",
          "ShowInterstitialPause", "ShowBanner", "HideBanner", "ShowPrimaryInterstitial",
          "ShowBackupInterstitial", "ShowPrimaryRewardedVideo", "ShowBackupRewardedVideo"}) {
        // A message must still be accepted, with a true result, although it has no effect on the
        // host, the time scale or the panel.
        EXPECT_TRUE(at("ads").sendMessage(m)) << m;
    }
    step();
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_FALSE(at("ads/NativeCanvas").activeSelf());
}

TEST(ShippedScenes, EveryScenesRouterHasTheDialogsAndGamePlayHasTheAdsObject) {
    for (const char* scene : {"gameplay.json", "main_menu.json"}) {
        const engine::Json router = sceneObject(scene, "AdEmpty");
        // The router of gameplay.json is the reference; a change made to it in one scene has to be
        // made in the other too.
        EXPECT_EQ(router, sceneObject("gameplay.json", "AdEmpty"))
            << scene << ": one router, the same everywhere";
    }
    const engine::Json ads = sceneObject("gameplay.json", "ads");
    std::vector<std::string> types;
    for (const auto& c : ads["components"]) types.push_back(c["type"]);
    // The comparison covers the order as well, and an additional component on the object fails it.
    EXPECT_EQ(types, (std::vector<std::string>{"ishtehaar", "NativeAdTest"}));
}
