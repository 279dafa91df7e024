// The command line, driven by its one table of options: each option is in --help, sets what it
// says, and each bad value is a bad command line (exit status 2) with its own message.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game_process.h"

using app::OptionRow;
using app::Options;
using app::optionTable;
using app::OptionValue;
using app::parseCommandLine;

namespace {

// Holds the option table, the help text, the parser and the running game to one another. Three of
// the tests loop over optionTable(), so a new row fails until it has its help entry, a case that
// sets it and a case that is refused. Good values go through parseCommandLine alone; bad values,
// and the test of the saved language, also start the game in a temporary folder. For those bad
// values shellWords wraps each argument in single quotes, which keeps an empty one as a word of
// its own; an argument that itself holds a single quote would end the quoting early.
std::string shellWords(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += " '" + a + "'";
    return line;
}

}  // namespace

TEST(CommandLine, EveryOptionOfTheTableIsInTheHelp) {
    const std::string help = app::usage();
    std::set<std::string> names;
    for (const OptionRow& row : optionTable()) {
        // insert() reports false for a name already in the set, which is how a repeated row is
        // found.
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " twice in the table";
        // Rebuilds the label as the help prints it: a required value follows the name, as in
        // "--lang zh|en", and an optional word stands in brackets, as in "--autoplay [still]".
        std::string label = row.name;
        if (row.value == OptionValue::Required) label += std::string(" ") + row.argument;
        if (row.value == OptionValue::Word) label += std::string(" [") + row.argument + "]";
        // The help indents the further lines of a description, so the row's text is found unbroken
        // only up to its first newline. Without a newline find() gives npos and substr() keeps the
        // whole text.
        const std::string firstLine =
            std::string(row.help).substr(0, std::string(row.help).find('\n'));
        // The newline and two spaces tie the match to the start of an entry, and the closing space
        // keeps a label from matching a longer one that begins with it.
        const auto at = help.find("\n  " + label + " ");
        ASSERT_NE(at, std::string::npos) << label << " is not in:\n" << help;
        // Searching from the label on keeps the same words in an earlier entry from counting.
        EXPECT_NE(help.find(firstLine, at), std::string::npos) << label;
    }
    // The columns stay aligned, the new option's line included.
    EXPECT_NE(help.find("\n  --lang zh|en        sets the language for this run\n"),
              std::string::npos)
        << help;
    // Descriptions start at column 22: 2 spaces, the 18 characters of "--autoplay [still]" and 2
    // more spaces. The continuation line is indented by the same 22.
    EXPECT_NE(help.find("\n  --autoplay [still]  the computer plays the player's paddle too "
                        "(starts in the match);\n                      still: it only serves"),
              std::string::npos)
        << help;
}

// The README shows the options as --help prints them: a change of either shows here.
TEST(CommandLine, TheReadmesOptionBlockIsTheHelpWordForWord) {
    const std::string readme = app_test::readAll(std::string(TT_SOURCE_DIR) + "/README.md");
    const auto section = readme.find("\n## Options\n");
    ASSERT_NE(section, std::string::npos);
    const auto open = readme.find("```\n", section);
    const auto close = readme.find("```", open + 4);
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
    EXPECT_EQ(readme.substr(open + 4, close - open - 4), app::usage())
        << "paste the output of `tabletennis --help` into the README's block";
}

TEST(CommandLine, EveryOptionSetsWhatItSays) {
    struct Case {
        std::vector<std::string> args;
        // A predicate rather than an expected value, because the options differ in type and some
        // cases check several fields.
        std::function<bool(const Options&)> holds;
    };
    // The first argument is the option that a case covers; the others are there because it needs
    // them, as --report needs --matches, which in turn needs --autoplay. Values are given both as
    // the next argument and after "=", so both spellings are parsed.
    const std::vector<Case> cases = {
        {{"--headless"}, [](const Options& o) { return o.headless; }},
        {{"--scene", "GamePlay"}, [](const Options& o) { return o.scene == "GamePlay"; }},
        {{"--frames=10"}, [](const Options& o) { return o.frames == 10; }},
        {{"--seconds", "2.5"}, [](const Options& o) { return o.seconds == 2.5; }},
        {{"--script", "a.txt"}, [](const Options& o) { return o.script == "a.txt"; }},
        {{"--data-dir", "/tmp/d"}, [](const Options& o) { return o.dataDir == "/tmp/d"; }},
        {{"--seed", "42"}, [](const Options& o) { return o.seed == 42u; }},
        {{"--size", "800x600"}, [](const Options& o) { return o.width == 800 && o.height == 600; }},
        {{"--autoplay"}, [](const Options& o) { return o.autoplay && !o.stillPlayer; }},
        {{"--pro"}, [](const Options& o) { return o.pro; }},
        {{"--matches", "3", "--autoplay"}, [](const Options& o) { return o.matches == 3; }},
        {{"--difficulty", "2"}, [](const Options& o) { return o.difficulty == 2; }},
        {{"--report", "r.json", "--matches=1", "--autoplay"},
         [](const Options& o) { return o.report == "r.json"; }},
        {{"--screenshot", "a.png", "--frames", "1"},
         [](const Options& o) { return o.screenshot == "a.png"; }},
        {{"--screenshot", "a.png", "--script", "s.txt"},
         [](const Options& o) { return o.screenshot == "a.png"; }},
        {{"--stats", "s.json"}, [](const Options& o) { return o.stats == "s.json"; }},
        {{"--channel", "ZU"}, [](const Options& o) { return o.channel == "ZU"; }},
        {{"--host-log", "h.txt"}, [](const Options& o) { return o.hostLog == "h.txt"; }},
        {{"--ads-auto", "fail"}, [](const Options& o) { return !o.adsAutoReward; }},
        {{"--ads-auto=reward"}, [](const Options& o) { return o.adsAutoReward; }},
        {{"--level", "4"}, [](const Options& o) { return o.level == 4; }},
        {{"--lang", "zh"}, [](const Options& o) { return o.lang == Language::Chinese; }},
        {{"--lang=en"}, [](const Options& o) { return o.lang == Language::English; }},
        {{"--verbose"}, [](const Options& o) { return o.verbose; }},
        {{"--help"}, [](const Options& o) { return o.help; }},
        {{"-h"}, [](const Options& o) { return o.help; }},
        // Nothing given: the defaults.
        {{},
         [](const Options& o) {
             // Also pins the values that a run gets without options: seed 1, a 1280x720 window and
             // advertisements that reward.
             return !o.headless && !o.frames && !o.seconds && !o.level && !o.lang && !o.channel &&
                    !o.verbose && o.seed == 1u && o.width == 1280 && o.height == 720 &&
                    o.adsAutoReward;
         }},
        {{"--headless", "--scene", "GamePlay", "--frames", "10", "--seconds=2.5", "--script",
          "a.txt", "--data-dir", "/tmp/d", "--seed", "42", "--size", "800x600"},
         [](const Options& o) {
             return o.headless && o.scene == "GamePlay" && o.frames == 10 && o.seconds == 2.5 &&
                    o.script == "a.txt" && o.dataDir == "/tmp/d" && o.seed == 42u &&
                    o.width == 800 && o.height == 600;
         }},
    };
    std::set<std::string> covered;
    for (const auto& c : cases) {
        const auto r = parseCommandLine(c.args);
        ASSERT_EQ(r.error, "") << testing::PrintToString(c.args);
        EXPECT_TRUE(c.holds(r.options)) << testing::PrintToString(c.args);
        // Cuts "--frames=10" down to "--frames"; without "=" the whole argument stays. The case
        // without arguments has no args[0] to read, so it is skipped.
        if (!c.args.empty()) covered.insert(c.args[0].substr(0, c.args[0].find('=')));
    }
    for (const OptionRow& row : optionTable()) {
        EXPECT_TRUE(covered.count(row.name)) << row.name << " has no case here";
        // alias may be null, so it is tested before the lookup. It needs a case of its own because
        // covered holds the spelling that was typed.
        if (row.alias) {
            EXPECT_TRUE(covered.count(row.alias)) << row.alias << " has no case here";
        }
    }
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
    // "still" counts only as the word right after --autoplay or after its "=". In "--pro
    // --autoplay --matches 3" the next word is another option, so the player is not still and
    // --matches keeps its 3. --pro works before or after the others.
    for (const auto& c : cases) {
        const auto r = parseCommandLine(c.args);
        ASSERT_EQ(r.error, "") << testing::PrintToString(c.args);
        EXPECT_EQ(r.options.autoplay, c.autoplay) << testing::PrintToString(c.args);
        EXPECT_EQ(r.options.stillPlayer, c.still) << testing::PrintToString(c.args);
        EXPECT_EQ(r.options.pro, c.pro) << testing::PrintToString(c.args);
    }
}

// Each message is the parser's and the binary's: "tabletennis: <message>", then the help, exit 2.
TEST(CommandLine, EachBadValueIsABadCommandLineWithItsMessage) {
    struct Case {
        std::vector<std::string> args;
        // The text without the "tabletennis: " prefix, which the binary adds when it prints it.
        const char* message;
    };
    // Near misses are kept apart on purpose: "--frames=" has an empty value and is quoted as such,
    // while "--frames" at the end has none and "needs a value". In the same way "--help=1" is a
    // known option with a value too many, but "-h=1" is unknown as a whole. Level 100001 is
    // refused with the same message as 0, so the option has an upper limit that its message does
    // not mention.
    const std::vector<Case> cases = {
        {{"--size", "0x0"}, "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"0x0\""},
        {{"--size", "800"}, "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"800\""},
        {{"--size", "-5x10"},
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"-5x10\""},
        {{"--size", "20000x10"},
         "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"20000x10\""},
        {{"--frames", "-1"}, "--frames needs a whole number of 0 or more, not \"-1\""},
        {{"--frames", "ten"}, "--frames needs a whole number of 0 or more, not \"ten\""},
        {{"--frames="}, "--frames needs a whole number of 0 or more, not \"\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--seconds", "nan"}, "--seconds needs a number of 0 or more, not \"nan\""},
        {{"--seconds", "-1"}, "--seconds needs a number of 0 or more, not \"-1\""},
        {{"--seed", "1.5"}, "--seed needs a whole number of 0 or more, not \"1.5\""},
        {{"--scene", ""}, "--scene needs a scene name"},
        {{"--script", ""}, "--script needs a file"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--report", ""}, "--report needs a file"},
        {{"--screenshot", ""}, "--screenshot needs a file"},
        {{"--stats", ""}, "--stats needs a file"},
        {{"--host-log", ""}, "--host-log needs a file"},
        {{"--level", "0"}, "--level needs a whole number of 1 or more, not \"0\""},
        {{"--level", "100001"}, "--level needs a whole number of 1 or more, not \"100001\""},
        {{"--matches", "0"}, "--matches needs a whole number of 1 or more, not \"0\""},
        {{"--difficulty", "3"}, "--difficulty needs 0, 1 or 2, not \"3\""},
        {{"--channel", "tuka"}, "--channel needs TUKA, ZU or DREX, not \"tuka\""},
        {{"--ads-auto", "yes"}, "--ads-auto needs reward or fail, not \"yes\""},
        {{"--lang", "fr"}, "--lang needs zh or en, not \"fr\""},
        {{"--lang", "EN"}, "--lang needs zh or en, not \"EN\""},
        {{"--lang"}, "--lang needs a value"},
        {{"--autoplay=quiet"}, "--autoplay takes no value or still, not \"quiet\""},
        {{"--autoplay="}, "--autoplay takes no value or still, not \"\""},
        // Anything else after --autoplay is read as an option.
        {{"--autoplay", "Still"}, "unknown option \"Still\""},
        {{"--bogus=3"}, "unknown option \"--bogus=3\""},
        {{"-h=1"}, "unknown option \"-h=1\""},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--pro=1"}, "--pro takes no value"},
        {{"--verbose=1"}, "--verbose takes no value"},
        {{"--help=1"}, "--help takes no value"},
        // Options that need one another.
        {{"--matches", "3"}, "--matches needs --autoplay (someone has to play the near paddle)"},
        {{"--report", "r.json"}, "--report needs --matches"},
        // A screenshot is of the last frame: a run needs one that is known in advance.
        {{"--screenshot", "a.png", "--headless", "--frames", "1"},
         "--screenshot needs the window (drop --headless)"},
        {{"--screenshot", "a.png", "--seconds", "2"},
         "--screenshot needs --frames N (1 or more) or a --script: it takes the last frame"},
        {{"--screenshot", "a.png", "--frames", "0"},
         "--screenshot needs --frames N (1 or more) or a --script: it takes the last frame"},
    };
    app_test::TestDir dir;
    const std::string help = app::usage();
    std::set<std::string> refused;
    for (const auto& c : cases) {
        const std::string line = testing::PrintToString(c.args);
        // EXPECT rather than ASSERT, so one wrong message does not hide the cases after it or
        // leave refused incomplete for the check at the end.
        EXPECT_EQ(parseCommandLine(c.args).error, c.message) << line;
        const app_test::GameRun run = app_test::runGame(dir, shellWords(c.args), 30);
        EXPECT_EQ(run.status, 2) << line;
        // An exact comparison: any other output on standard error, such as a log line before the
        // message, fails it. The help belongs here and not on standard output, which must stay
        // empty.
        EXPECT_EQ(run.err, "tabletennis: " + std::string(c.message) + "\n" + help) << line;
        EXPECT_EQ(run.out, "") << line;
        // Files the case under its first argument, so a missing partner counts as well: "--report
        // r.json" without --matches is a bad use of --report.
        refused.insert(c.args[0].substr(0, c.args[0].find('=')));
    }
    // Each option of the table has a bad use above.
    for (const OptionRow& row : optionTable())
        EXPECT_TRUE(refused.count(row.name)) << row.name << " has no bad case here";
}

// --lang is for one run: the saved choice, or the lack of one, is there after it as before.
TEST(CommandLine, TheLanguageOfARunIsNotSaved) {
    app_test::TestDir dir;
    // Two starting states: Chinese saved as 0, and no settings file at all.
    for (const char* saved : {R"({"language": 0})", ""}) {
        // Both rounds share one TestDir, so the file of the first round has to go before the
        // second starts.
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        if (*saved) dir.write("data/settings.json", saved);
        // English differs from the saved Chinese, so a run that wrote its own language back would
        // change the file.
        const app_test::GameRun run = app_test::runGame(dir, "--headless --frames 2 --lang en");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string after = app_test::readAll(dir / "data" / "settings.json");
        // With a saved choice the 0 must still be there. Without one the word "language" must be
        // absent altogether, since even a default written there would turn into a saved choice.
        if (*saved)
            EXPECT_NE(after.find("\"language\": 0"), std::string::npos) << after;
        else
            EXPECT_EQ(after.find("language"), std::string::npos) << after;
    }
}
