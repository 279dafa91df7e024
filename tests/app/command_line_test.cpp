#include "app/command_line.h"

#include <gtest/gtest.h>

using app::parseCommandLine;

TEST(CommandLine, GoodOptions) {
    const auto r = parseCommandLine({"--headless", "--scene", "GamePlay", "--frames", "10",
                                     "--seconds=2.5", "--script", "a.txt", "--data-dir", "/tmp/d",
                                     "--seed", "42", "--size", "800x600"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.scene, "GamePlay");
    EXPECT_EQ(*r.options.frames, 10);
    EXPECT_DOUBLE_EQ(*r.options.seconds, 2.5);
    EXPECT_EQ(r.options.script, "a.txt");
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.seed, 42u);
    EXPECT_EQ(r.options.width, 800);
    EXPECT_EQ(r.options.height, 600);
    EXPECT_FALSE(parseCommandLine({}).options.frames.has_value());
    EXPECT_EQ(*parseCommandLine({"--level", "4"}).options.level, 4);
    EXPECT_FALSE(parseCommandLine({}).options.verbose);
    EXPECT_TRUE(parseCommandLine({"--verbose"}).options.verbose);
    for (const std::vector<std::string>& shot :
         {std::vector<std::string>{"--screenshot", "a.png", "--frames", "1"},
          std::vector<std::string>{"--screenshot", "a.png", "--script", "s.txt"}})
        EXPECT_EQ(parseCommandLine(shot).error, "") << shot[2];
}

TEST(CommandLine, ProModeAndTheStillPlayer) {
    struct Case {
        std::vector<std::string> args;
        bool autoplay, still, pro;
    } cases[] = {
        {{}, false, false, false},
        {{"--autoplay"}, true, false, false},
        {{"--autoplay", "still"}, true, true, false},
        {{"--autoplay=still", "--pro"}, true, true, true},
        {{"--pro", "--autoplay", "--matches", "3"}, true, false, true},
        {{"--autoplay", "still", "--matches", "3", "--pro"}, true, true, true},
    };
    for (const auto& c : cases) {
        const auto r = parseCommandLine(c.args);
        ASSERT_EQ(r.error, "") << testing::PrintToString(c.args);
        EXPECT_EQ(r.options.autoplay, c.autoplay) << testing::PrintToString(c.args);
        EXPECT_EQ(r.options.stillPlayer, c.still) << testing::PrintToString(c.args);
        EXPECT_EQ(r.options.pro, c.pro) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, BadValuesNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* mustSay;
    } cases[] = {
        {{"--size", "0x0"}, "--size"},
        {{"--size", "800"}, "--size"},
        {{"--size", "-5x10"}, "--size"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames"}, "--frames needs a value"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--headless=yes"}, "takes no value"},
        {{"--scene", ""}, "--scene"},
        {{"--level", "0"}, "--level"},
        {{"--verbose=1"}, "takes no value"},
        {{"--pro=1"}, "--pro takes no value"},
        {{"--autoplay=quiet"}, "--autoplay takes no value or still"},
        {{"--autoplay="}, "--autoplay takes no value or still"},
        // Anything else after --autoplay is read as an option, as before.
        {{"--autoplay", "Still"}, "unknown option \"Still\""},
        // A screenshot is of the last frame: a run needs one that is known in advance.
        {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
        {{"--screenshot", "a.png", "--seconds", "2"}, "--screenshot needs --frames"},
        {{"--screenshot", "a.png", "--frames", "0"}, "--screenshot needs --frames"},
    };
    for (const auto& c : cases) {
        const auto r = parseCommandLine(c.args);
        EXPECT_NE(r.error.find(c.mustSay), std::string::npos) << c.args[0] << ": " << r.error;
    }
}
