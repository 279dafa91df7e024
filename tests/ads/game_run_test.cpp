// The game binary headless on the demo scene: the watch-video control, the router's dialog, the
// headless host's answer (--ads-auto), the channel setting and the host log.
#include <gtest/gtest.h>

#include <fstream>

#include "demo_assets.h"

using ads_test::DemoAssets;

namespace {

// A file that cannot be opened gives an empty vector, so a missing host log shows as a failed
// comparison in the tests and not as an exception.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// GRANTED in the last line is a placeholder that script() fills in. The dialog is expected to be
// inactive at both ends, so the script proves that the two clicks opened and closed it.
const char* kScript = R"(expect inactive AdEmpty/CustomCanvas/Panel/RewardDialog
click Menu/WatchVideo
frames 1
expect active AdEmpty/CustomCanvas/Panel/RewardDialog
expect text AdEmpty/CustomCanvas/Panel/RewardDialog/Text_Dialog "是否观看广告获取1000金币"
click AdEmpty/CustomCanvas/Panel/RewardDialog/Button_Yes
frames 1
expect inactive AdEmpty/CustomCanvas/Panel/RewardDialog
frames 2
expect timescale 1
expect text Menu/Granted "GRANTED"
)";

std::string script(const std::string& granted) {
    std::string s = kScript;
    // The 7 is the length of "GRANTED". The search is case-sensitive, so "Menu/Granted" earlier on
    // that line is not touched.
    s.replace(s.find("GRANTED"), 7, granted);
    return s;
}

}  // namespace

TEST(AdsGameRun, HeadlessRewardIsGrantedOnceAndFailGrantsNothing) {
    // Both modes follow the same path through the dialog; just the final text differs, "1000"
    // after a reward and "0" after a failure.
    for (auto [mode, granted] : {std::pair{"reward", "1000"}, std::pair{"fail", "0"}}) {
        DemoAssets demo(std::string("run_") + mode);
        const auto s = demo.write("reward.txt", script(granted));
        const auto log = demo.dir / "host.log";
        const int status = demo.run("--headless --script " + s.string() + " --ads-auto " + mode +
                                    " --channel DREX --host-log " + log.string());
        ASSERT_EQ(status, 0) << mode << "\n" << demo.output();
        // The whole log is compared, so a second video request or any other host call fails the
        // test, in either mode.
        EXPECT_EQ(lines(log),
                  (std::vector<std::string>{"get platformName", "ADShowReward \"Reward\""}))
            << mode;
    }
}

TEST(AdsGameRun, ChannelComesFromTheOptionElseTheEnvironmentAndNoSuchMethodIsHarmless) {
    // No on DREX asks for a native advertisement instead of an interstitial; on TUKA for the
    // interstitial. The environment (TT_CHANNEL) is used only without --channel.
    const char* noScript =
        "click Menu/WatchVideo\nframes 1\nclick "
        "AdEmpty/CustomCanvas/Panel/RewardDialog/Button_No\nframes 1\n";
    struct Case {
        std::string args, env, expected;
    };
    for (const Case& c :
         {Case{"--channel DREX", "", "ADShowNative"}, Case{"", "TT_CHANNEL=DREX", "ADShowNative"},
          Case{"--channel TUKA", "TT_CHANNEL=DREX", "ADShowChaPing"},
          Case{"", "TT_CHANNEL=drex", "ADShowChaPing"}, Case{"", "", "ADShowChaPing"},
          // The older name still works; the new one wins over it.
          Case{"", "TABLETENNIS_CHANNEL=DREX", "ADShowNative"},
          Case{"", "TT_CHANNEL=TUKA TABLETENNIS_CHANNEL=DREX", "ADShowChaPing"}}) {
        DemoAssets demo("channel");
        const auto s = demo.write("no.txt", noScript);
        const auto log = demo.dir / "host.log";
        ASSERT_EQ(demo.run("--headless --script " + s.string() + " " + c.args + " --host-log " +
                               log.string(),
                           c.env),
                  0)
            << demo.output();
        const auto got = lines(log);
        ASSERT_EQ(got.size(), 2u) << c.args << " " << c.env;
        EXPECT_EQ(got[1], c.expected) << c.args << " " << c.env;
    }
}

TEST(AdsGameRun, BadAdvertisementOptionsAreCommandLineErrors) {
    DemoAssets demo("options");
    for (const char* bad : {"--channel zu", "--channel", "--ads-auto maybe", "--host-log"}) {
        EXPECT_EQ(demo.run(std::string("--headless --frames 1 ") + bad), 2) << bad;
    }
    // The option is well formed here but its file cannot be created, so the status is 1, not the 2
    // of a command line error.
    EXPECT_EQ(demo.run("--headless --frames 1 --host-log /nonexistent-dir/h.log"), 1);
    EXPECT_NE(demo.output().find("/nonexistent-dir/h.log"), std::string::npos);
}
