// The desktop host: every method name answered, the cards' life (countdowns, the banner until
// disabled, the rewarded video's report), the headless answers and the host log.
#include "platform/host/desktop_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/recorder.h"

using engine::host::DesktopHost;
using engine::host::DesktopHostOptions;
using engine::host::HostHandle;
using K = DesktopHost::CardKind;

namespace {

// A runtime with the host stage and an object recording the reward reports it receives.
struct HostWorld {
    // Declared before the runtime so that it is destroyed after it: members go in reverse order,
    // and the recorder object made below holds on to this journal.
    testing_support::Journal journal;
    engine::Runtime rt;
    DesktopHost host;
    HostHandle activity;

    // Prepares the order a case relies on: the host stage goes into the runtime, AdEmpty exists as
    // a target for reports, the host is open, and the activity handle is fetched because call()
    // needs it. Without options the host gets a window, so cards stay up until the case ticks or
    // closes them.
    explicit HostWorld(DesktopHostOptions o = windowOptions()) : host(std::move(o)) {
        engine::host::installHost(rt);
        testing_support::recorded(rt, journal, "AdEmpty");
        std::string error;
        EXPECT_TRUE(host.open(error)) << error;
        activity = host.getStaticObject(host.findClass(engine::host::kPlayerClass),
                                        engine::host::kCurrentActivity);
        // Runs one frame up front, so the frames a case steps itself are not the runtime's first.
        rt.frame(1.0f / 60.0f);
    }
    // clearPending takes no object, so the waiting reports it drops are shared by the whole
    // process. A report left over from one case could otherwise arrive in the next one's runtime.
    ~HostWorld() { engine::host::clearPending(); }
    // Static because the constructor uses it as a default argument, before there is an object to
    // call it on.
    static DesktopHostOptions windowOptions() {
        DesktopHostOptions o;
        o.headless = false;
        return o;
    }
    // Goes through the activity handle as a game call would. A HostError passes straight through,
    // which the cases about refused names rely on.
    void call(const std::string& method, std::vector<std::string> args = {}) {
        host.call(activity, method, args);
    }
};

// The reward flag picks the answer a headless host gives to a video: true reports the reward,
// false a failure.
DesktopHostOptions sayOptions(bool headless, bool reward = true) {
    DesktopHostOptions o;
    o.headless = headless;
    o.autoReward = reward;
    return o;
}

// Router-shaped: keeps the texts of the host's reward reports.
struct Receiver : engine::Component {
    // Not owned. It must point to a live list before the first report arrives, since the receiver
    // writes through it without a check.
    std::vector<std::string>* got = nullptr;
    void ReceiveRewardFromAndroid(const std::string& s) { got->push_back(s); }
    // Ties the method to its text name, so a report that carries the name as a string can reach
    // it.
    static void reflect(engine::TypeBuilder<Receiver>& t) {
        t.op("ReceiveRewardFromAndroid", &Receiver::ReceiveRewardFromAndroid);
    }
};

}  // namespace

TEST(DesktopHost, AnswersEveryMethodNameAndRefusesOthers) {
    HostWorld w(sayOptions(true));
    for (const char* m :
         {"ADShowKaiPing", "ADShowBanner", "ADShowNative", "ADShowNative_IntervalTime",
          "ADShowNative_IntervalNumber", "ADShowChaPing", "ADShowQuit", "MoreExciting",
          "ADShowMobileType", "YinSiZhengCe", "DisableShowBanner", "EnableShowBanner",
          "DestroyNativeAd"})
        EXPECT_NO_THROW(w.call(m)) << m;
    // Called apart from the list above because this method takes an argument, the name of the
    // reward.
    EXPECT_NO_THROW(w.call("ADShowReward", {"Reward"}));
    // Unknown methods, classes and static fields each raise HostError rather than being ignored,
    // so a misspelt name shows up at once.
    EXPECT_THROW(w.call("ADShowSomethingElse"), engine::host::HostError);
    EXPECT_THROW(w.host.findClass("java/lang/Runtime"), engine::host::HostError);
    EXPECT_THROW(w.host.getStaticText(w.activity, "otherField"), engine::host::HostError);
}

TEST(DesktopHost, PlatformNameIsTheSettingOrNothing) {
    // An unset name has to come back as an empty optional, not as an empty text or an error.
    for (std::optional<std::string> name :
         {std::optional<std::string>("ZU"), std::optional<std::string>()}) {
        DesktopHostOptions o;
        o.platformName = name;
        HostWorld w(o);
        EXPECT_EQ(w.host.getStaticText(w.activity, "platformName"), name);
    }
}

TEST(DesktopHost, FullWindowCardsCloseOnlyAfterTheirCountdown) {
    HostWorld w;
    for (auto [method, kind] :
         {std::pair{"ADShowKaiPing", K::OpeningScreen}, std::pair{"ADShowChaPing", K::Interstitial},
          std::pair{"ADShowQuit", K::Quit}}) {
        w.call(method);
        // The clock is passed in, so no real time goes by. The countdown runs from this first
        // tick: at 11.0 one second has passed and closing is refused, at 13.5 three and a half
        // have passed and it works. Each round starts at 10.0 again although the last one ended at
        // 13.5, so the countdown must belong to the card.
        w.host.tick(10.0);
        EXPECT_FALSE(w.host.close(kind, 11.0)) << method << ": still counting down";
        EXPECT_TRUE(w.host.close(kind, 13.5)) << method;
        // Closing removes the card, so the next kind starts with an empty list.
        EXPECT_TRUE(w.host.cards().empty());
    }
}

TEST(DesktopHost, BannerStaysUntilDisabledAndNativeCardUntilDestroyed) {
    HostWorld w;
    w.call("ADShowBanner");
    EXPECT_TRUE(w.host.bannerShown());
    // A jump this long would end any of the countdowns above, yet the banner stays.
    w.host.tick(100.0);
    EXPECT_TRUE(w.host.bannerShown());
    w.call("DisableShowBanner");
    EXPECT_FALSE(w.host.bannerShown());
    // Enabling brings the banner back without another ADShowBanner.
    w.call("EnableShowBanner");
    EXPECT_TRUE(w.host.bannerShown());

    w.call("ADShowNative");
    w.call("ADShowNative_IntervalTime");
    // Fatal on a mismatch because the next line indexes the list.
    ASSERT_EQ(w.host.cards().size(), 1u) << "one native card at a time";
    EXPECT_EQ(w.host.cards()[0].kind, K::Native);
    w.call("DestroyNativeAd");
    EXPECT_TRUE(w.host.cards().empty());
}

TEST(DesktopHost, VideoWatchedToTheEndReportsRewardAndClosedEarlyReportsFail) {
    DesktopHostOptions o = HostWorld::windowOptions();
    o.callbackObject = "AdEmpty";
    HostWorld w(o);
    // The registry is one for the whole process. The type is registered before the component is
    // added, so that its reflected method can be found by name.
    engine::TypeRegistry::instance().add<Receiver>("TestRewardReceiver");
    std::vector<std::string> got;
    // HostWorld made this object, and callbackObject above names the same one. A different name
    // would send the reports past this receiver.
    w.rt.find("AdEmpty")->addComponent<Receiver>().got = &got;

    w.call("ADShowReward", {"Reward"});
    ASSERT_EQ(w.host.cards().size(), 1u);
    // The first tick starts the video's clock at 1.0. At 3.0 two seconds are over and progress is
    // past 0.4, and at 5.1, after 4.1 seconds, the video has ended.
    w.host.tick(1.0);
    w.host.tick(3.0);
    EXPECT_GT(w.host.cards()[0].progress, 0.4f);
    w.rt.frame(1.0f / 60.0f);
    EXPECT_TRUE(got.empty()) << "no report while the video runs";
    w.call("ADShowReward", {"Reward"});  // one video at a time: answered at once
    ASSERT_EQ(w.host.cards().size(), 1u);
    // Reports wait until the runtime runs a frame, so one is stepped before the list is read.
    w.rt.frame(1.0f / 60.0f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("fail"), std::string::npos) << got[0];
    // Drops the refusal of the second call, so that what follows is the first video's report
    // alone.
    got.clear();
    w.host.tick(5.1);
    EXPECT_TRUE(w.host.cards().empty());
    w.rt.frame(1.0f / 60.0f);
    // A full view reports back exactly the argument of the call.
    EXPECT_EQ(got, std::vector<std::string>{"Reward"});

    got.clear();
    w.call("ADShowReward", {"Reward"});
    // Starts the new video's clock at 20.0, so closing at 21.0 comes one second in, well before
    // the end, and counts as a failure.
    w.host.tick(20.0);
    EXPECT_TRUE(w.host.close(K::Video, 21.0)) << "a video can be closed at any time";
    w.rt.frame(1.0f / 60.0f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find("fail"), std::string::npos) << got[0];

    // Headless: answered at once, as --ads-auto says.
    for (bool reward : {true, false}) {
        // This host is not part of the world, yet its report arrives through the world's runtime,
        // because waiting reports are shared by the process.
        DesktopHost headless(sayOptions(true, reward));
        got.clear();
        const HostHandle a = headless.getStaticObject(
            headless.findClass(engine::host::kPlayerClass), engine::host::kCurrentActivity);
        const std::string args[] = {"Reward"};
        headless.call(a, "ADShowReward", args);
        EXPECT_TRUE(headless.cards().empty());
        w.rt.frame(1.0f / 60.0f);
        ASSERT_EQ(got.size(), 1u);
        // One comparison covers both rounds: the text equals the argument exactly when the reward
        // was set.
        EXPECT_EQ(got[0] == "Reward", reward) << got[0];
        if (!reward) {
            EXPECT_NE(got[0].find("fail"), std::string::npos);
        }
    }
}

TEST(DesktopHost, HostLogHasOneLineACallInOrderWhateverTheArgumentsHold) {
    // The process number keeps test processes running side by side from writing to the same file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("tt_host_log_" + std::to_string(::getpid()) + ".txt");
    {
        // The block destroys the host before the file is read, so nothing it wrote can still be
        // waiting in a buffer.
        DesktopHostOptions o;
        o.logFile = file;
        o.platformName = "ZU";
        HostWorld w(o);
        w.host.getStaticText(w.activity, "platformName");
        w.call("ADShowBanner");
        // The argument holds a line break, quotes and a backslash. Written raw, its second half
        // would look like a separate call to ADShowFake.
        w.call("ADShowReward", {"Reward\nADShowFake \"x\"\\"});
        // A refused call is logged too, as the last expected line shows.
        EXPECT_THROW(w.call("NoSuchMethod"), engine::host::HostError);
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The class lookup and activity fetch in HostWorld leave no line, so the list opens with the
    // text read. The argument is quoted and escaped: the line break becomes \n, each quote \" and
    // the backslash \\.
    EXPECT_EQ(lines, (std::vector<std::string>{"get platformName", "ADShowBanner",
                                               "ADShowReward \"Reward\\nADShowFake \\\"x\\\"\\\\\"",
                                               "NoSuchMethod"}));
    std::filesystem::remove(file);
}

TEST(DesktopHost, AnUnwritableHostLogIsReportedWithItsName) {
    DesktopHostOptions o;
    o.logFile = "/nonexistent-dir/host.log";
    // Built directly because HostWorld expects open to succeed.
    DesktopHost host(o);
    std::string error;
    EXPECT_FALSE(host.open(error));
    EXPECT_NE(error.find("/nonexistent-dir/host.log"), std::string::npos);
}
