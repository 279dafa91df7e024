// The router with a recording host: the channel table for every channel, the class-wide forms,
// channel detection, the single instance, the log switch and the bridge handles.
#include <gtest/gtest.h>

#include "ads/advertising_system.h"
#include "ads_world.h"
#include "platform/core/log.h"

using namespace ads_test;
using Methods = std::vector<std::string>;

namespace {

// One row of the channel table: a call on the router and the host methods it must lead to. An
// empty list means that the request is dropped. The lists hold the host's names, which can differ
// from the router's, as with ADShowMoreExciting and "MoreExciting".
struct Request {
    const char* name;
    std::function<void(AdEmpty&)> run;
    Methods tuka, zu, drex;  // what reaches the host on each channel
};

// Two rows depend on the channel: ADShowNative(false) passes on ZU alone, and ADShowChaPing turns
// into ADShowNative on DREX. The _Static rows ignore the router they are given, so
// ADShowChaPing_Static stays ADShowChaPing even on DREX. A new request needs a row here to be
// covered by the table test and the test without a host.
const std::vector<Request>& requests() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid for every caller.
    static const std::vector<Request> r = {
        {"ADShowNative(false)",
         [](AdEmpty& a) { a.ADShowNative(false); },
         {},
         {"ADShowNative"},
         {}},
        {"ADShowNative(true)",
         [](AdEmpty& a) { a.ADShowNative(true); },
         {"ADShowNative"},
         {"ADShowNative"},
         {"ADShowNative"}},
        {"ADShowChaPing",
         [](AdEmpty& a) { a.ADShowChaPing(); },
         {"ADShowChaPing"},
         {"ADShowChaPing"},
         {"ADShowNative"}},
        {"ADShowReward",
         [](AdEmpty& a) { a.ADShowReward("Reward"); },
         {"ADShowReward"},
         {"ADShowReward"},
         {"ADShowReward"}},
        {"ADShowKaiPing",
         [](AdEmpty& a) { a.ADShowKaiPing(); },
         {"ADShowKaiPing"},
         {"ADShowKaiPing"},
         {"ADShowKaiPing"}},
        {"ADShowBanner",
         [](AdEmpty& a) { a.ADShowBanner(); },
         {"ADShowBanner"},
         {"ADShowBanner"},
         {"ADShowBanner"}},
        {"ADShowNative_IntervalTime",
         [](AdEmpty& a) { a.ADShowNative_IntervalTime(); },
         {"ADShowNative_IntervalTime"},
         {"ADShowNative_IntervalTime"},
         {"ADShowNative_IntervalTime"}},
        {"ADShowNative_IntervalNumber",
         [](AdEmpty& a) { a.ADShowNative_IntervalNumber(); },
         {"ADShowNative_IntervalNumber"},
         {"ADShowNative_IntervalNumber"},
         {"ADShowNative_IntervalNumber"}},
        {"ADShowQuit",
         [](AdEmpty& a) { a.ADShowQuit(); },
         {"ADShowQuit"},
         {"ADShowQuit"},
         {"ADShowQuit"}},
        {"ADShowMoreExciting",
         [](AdEmpty& a) { a.ADShowMoreExciting(); },
         {"MoreExciting"},
         {"MoreExciting"},
         {"MoreExciting"}},
        {"ADShowMobileType",
         [](AdEmpty& a) { a.ADShowMobileType(); },
         {"ADShowMobileType"},
         {"ADShowMobileType"},
         {"ADShowMobileType"}},
        {"YinSiZhengCe",
         [](AdEmpty& a) { a.YinSiZhengCe(); },
         {"YinSiZhengCe"},
         {"YinSiZhengCe"},
         {"YinSiZhengCe"}},
        {"Btn_DisableShowBanner",
         [](AdEmpty& a) { a.Btn_DisableShowBanner(); },
         {"DisableShowBanner"},
         {"DisableShowBanner"},
         {"DisableShowBanner"}},
        {"Btn_EnableShowBanner",
         [](AdEmpty& a) { a.Btn_EnableShowBanner(); },
         {"EnableShowBanner"},
         {"EnableShowBanner"},
         {"EnableShowBanner"}},
        {"Btn_CloseNativeAd",
         [](AdEmpty& a) { a.Btn_CloseNativeAd(); },
         {"DestroyNativeAd"},
         {"DestroyNativeAd"},
         {"DestroyNativeAd"}},
        // Class-wide forms: no channel rule at all.
        {"ADShowNative_Static",
         [](AdEmpty&) { AdEmpty::ADShowNative_Static(); },
         {"ADShowNative"},
         {"ADShowNative"},
         {"ADShowNative"}},
        {"ADShowChaPing_Static",
         [](AdEmpty&) { AdEmpty::ADShowChaPing_Static(); },
         {"ADShowChaPing"},
         {"ADShowChaPing"},
         {"ADShowChaPing"}},
        {"ADShowKaiPing_Static",
         [](AdEmpty&) { AdEmpty::ADShowKaiPing_Static(); },
         {"ADShowKaiPing"},
         {"ADShowKaiPing"},
         {"ADShowKaiPing"}},
        {"ADShowBanner_Static",
         [](AdEmpty&) { AdEmpty::ADShowBanner_Static(); },
         {"ADShowBanner"},
         {"ADShowBanner"},
         {"ADShowBanner"}},
        {"ADShowNative_IntervalTime_Static",
         [](AdEmpty&) { AdEmpty::ADShowNative_IntervalTime_Static(); },
         {"ADShowNative_IntervalTime"},
         {"ADShowNative_IntervalTime"},
         {"ADShowNative_IntervalTime"}},
        {"ADShowNative_IntervalNumber_Static",
         [](AdEmpty&) { AdEmpty::ADShowNative_IntervalNumber_Static(); },
         {"ADShowNative_IntervalNumber"},
         {"ADShowNative_IntervalNumber"},
         {"ADShowNative_IntervalNumber"}},
        {"ADShowQuit_Static",
         [](AdEmpty&) { AdEmpty::ADShowQuit_Static(); },
         {"ADShowQuit"},
         {"ADShowQuit"},
         {"ADShowQuit"}},
        {"ADShowMoreExciting_Static",
         [](AdEmpty&) { AdEmpty::ADShowMoreExciting_Static(); },
         {"MoreExciting"},
         {"MoreExciting"},
         {"MoreExciting"}},
        {"ADShowMobileType_Static",
         [](AdEmpty&) { AdEmpty::ADShowMobileType_Static(); },
         {"ADShowMobileType"},
         {"ADShowMobileType"},
         {"ADShowMobileType"}},
        {"YinSiZhengCe_Static",
         [](AdEmpty&) { AdEmpty::YinSiZhengCe_Static(); },
         {"YinSiZhengCe"},
         {"YinSiZhengCe"},
         {"YinSiZhengCe"}},
    };
    return r;
}

}  // namespace

// Nothing is loaded in advance: each test chooses the channel, and whether a frame runs. That
// matters because the log is on until the router's first frame and off afterwards.
class RouterTest : public AdsWorld {};

TEST_F(RouterTest, ChannelTableForEveryChannelAndBothFormsOfEachRequest) {
    for (auto [channel, expected] :
         {std::pair{"TUKA", platformName::TUKA}, std::pair{"ZU", platformName::ZU},
          std::pair{"DREX", platformName::DREX}}) {
        // A router survives scene loads, so without this the second and third channels would be
        // tested against the first router.
        AdEmpty::ResetProcessState();
        loadRouter(channel);
        // A wrong channel would make the rows below fail for the wrong reason, so the test stops
        // here.
        ASSERT_EQ(router().CurrentPlatform(), expected) << channel;
        for (const auto& r : requests()) {
            // Cleared for each row, so methods() holds what this one request sent.
            host->calls.clear();
            r.run(router());
            // Picks the column of the current channel; DREX is what remains after TUKA and ZU.
            const Methods& want = expected == platformName::TUKA ? r.tuka
                                  : expected == platformName::ZU ? r.zu
                                                                 : r.drex;
            EXPECT_EQ(methods(), want) << r.name << " on " << channel;
        }
        EXPECT_EQ(host->openHandles(), 0) << "every request releases both handles";
    }
}

TEST_F(RouterTest, RequestsPassTheirTextsAndLogTheirLinesWhileTheLogIsOn) {
    loadRouter("TUKA");  // no frame yet: the router has not started, so the log is still on
    router().ADShowReward("Reward");
    router().ADShowNative(false);
    router().ADShowMoreExciting();
    router().Btn_CloseNativeAd();
    router().ADShowQuit();
    // Five requests were made but four arrived: ADShowNative(false) is dropped on TUKA. Index 1 is
    // therefore MoreExciting, which carries no arguments.
    ASSERT_EQ(host->calls.size(), 4u);
    EXPECT_EQ(host->calls[0], (engine::host::HostCall{"ADShowReward", {"Reward"}}));
    EXPECT_TRUE(host->calls[1].args.empty());
    // The first two lines come from loading the router, the others from the requests. The line
    // that says native is disabled belongs to the dropped ADShowNative(false).
    for (const char* line : {"awake()...", "赋值自身instance", "ADShowReward:Reward",
                             "非ZU平台，原生已禁用", "ADShowMoreExciting", "CloseNativeAd"})
        EXPECT_TRUE(logs.contains(line)) << line;
    EXPECT_FALSE(logs.contains("ADShowQuit")) << "the quit request has no log line";
    EXPECT_TRUE(router().adTag()) << "ADShowReward sets AdTag";
}

TEST_F(RouterTest, ChannelDetectionIsExactAndCaseSensitive) {
    // Whatever is not an exact match falls back to TUKA: another case, a trailing space, an empty
    // text, and no text at all.
    const std::vector<std::pair<std::optional<std::string>, platformName>> cases = {
        {"ZU", platformName::ZU},     {"TUKA", platformName::TUKA},
        {"DREX", platformName::DREX}, {"zu", platformName::TUKA},
        {"Drex", platformName::TUKA}, {"DREX ", platformName::TUKA},
        {"", platformName::TUKA},     {std::nullopt, platformName::TUKA},
    };
    for (const auto& [text, want] : cases) {
        AdEmpty::ResetProcessState();
        // Dropping the reads of the previous case lets the check below show that each load reads
        // the field exactly once.
        host->fieldReads.clear();
        loadRouter(text);
        EXPECT_EQ(router().CurrentPlatform(), want) << (text ? "\"" + *text + "\"" : "no text");
        EXPECT_EQ(host->fieldReads, std::vector<std::string>{"platformName"});
        // The handles must be released on the fallback paths too, also when the host has no text
        // to give.
        EXPECT_EQ(host->openHandles(), 0);
    }
}

TEST_F(RouterTest, WithoutAHostTheChannelIsTukaAndEveryRequestIsASilentNoOp) {
    // The host is removed before loading, because the channel is read during the load. DREX is
    // asked for below, but with nobody to answer the router ends up on TUKA.
    engine::host::setBridge(nullptr);
    loadRouter("DREX");
    EXPECT_EQ(router().CurrentPlatform(), platformName::TUKA);
    for (const auto& r : requests()) EXPECT_NO_THROW(r.run(router())) << r.name;
    // An empty text skips the dialog and requests at once, so this also runs the reward path
    // without a host.
    router().ShowRewardPanel("", [] {});
    // The fixture still holds the recording host although it is no longer installed, so its list
    // can be read.
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(RouterTest, HostErrorsNeverReachTheCallerAndHandlesAreStillReleased) {
    // ZU is needed here: on the other channels ADShowNative(false) is dropped and never reaches
    // the failing method.
    loadRouter("ZU");
    host->failingMethods = {"ADShowNative", "ADShowReward"};
    EXPECT_NO_THROW(router().ADShowNative(false));
    EXPECT_NO_THROW(router().ADShowReward("Reward"));
    // The same failure by the direct way, without the router in between.
    EXPECT_NO_THROW(AdvertisingSystem::ADShowNative());
    // A call is recorded even when it fails, so all three attempts are counted.
    EXPECT_EQ(host->calls.size(), 3u);
    EXPECT_EQ(host->openHandles(), 0);
}

TEST_F(RouterTest, ASecondRouterDestroysItselfAndNeverReReadsTheChannel) {
    loadRouter("ZU");
    // Kept to prove by address that the router after the second load is still the same object.
    AdEmpty* first = &router();
    step();
    // From here on a new read would give DREX, so a router that is still on ZU has not asked
    // again.
    host->platformName = "DREX";
    host->fieldReads.clear();
    // The scene that holds the router is loaded again: its new router meets the kept one.
    load(routerScene(), "Again");
    // This holds right after the load, before a frame has run: the newcomer never takes over, not
    // even for a moment.
    EXPECT_EQ(&router(), first);
    EXPECT_EQ(router().CurrentPlatform(), platformName::ZU);
    EXPECT_TRUE(host->fieldReads.empty());
    step();
    int routers = 0;
    // A destroyed object can still be in the list, so it is skipped; counting it could give two
    // routers.
    for (const auto& o : rt.objects())
        if (!o->isDestroyed() && o->getComponent<AdEmpty>()) ++routers;
    EXPECT_EQ(routers, 1);
    EXPECT_TRUE(rt.find("AdEmpty")->keptAcrossLoads());
    EXPECT_EQ(rt.find("AdEmpty")->getComponent<AdEmpty>(), first);
}

TEST_F(RouterTest, StartSwitchesTheLogOffForTheWholeProcess) {
    loadRouter("ZU");
    // Loading alone leaves the log on; it is the first frame, below, that switches it off.
    ASSERT_TRUE(engine::log::enabled());
    step();
    EXPECT_FALSE(engine::log::enabled());
    EXPECT_TRUE(router().adTag()) << "Init ran";
    // Lines from loading and starting are dropped, so the list stays empty only if nothing is
    // logged after the switch.
    logs.lines.clear();
    router().ADShowChaPing();
    AdvertisingSystem::ADShowBanner();
    // A line that has nothing to do with advertisements is silenced as well, because the switch
    // belongs to the whole process. A test that needs log lines after the router's start has to
    // turn the log on again.
    engine::log::info("some other part's line");
    EXPECT_TRUE(logs.lines.empty());
    // ZU leaves ADShowChaPing as it is, and the second request goes past the router. Both arrive
    // in the order they were made.
    EXPECT_EQ(methods(), (Methods{"ADShowChaPing", "ADShowBanner"})) << "requests still go out";
}
