// The game binary's options: one table names each option, its value, its line of --help and how
// it sets the Options; the parser, the help and the tests all read that table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "state/settings.h"

namespace app {

struct Options {
    bool headless = false;
    std::string scene;                // empty: build position 0
    std::optional<long long> frames;  // stop after this many frames
    std::optional<double> seconds;    // stop after this much unscaled time
    std::string script;
    std::string dataDir;  // empty: the user's data folder
    std::uint64_t seed = 1;
    int width = 1280;
    int height = 720;
    bool autoplay = false;       // the computer plays the player's paddle too
    bool stillPlayer = false;    // --autoplay still: it only serves, the paddle stays parked
    bool pro = false;            // pro mode for this run, whatever the saved switch says
    std::optional<int> matches;  // play this many matches headless and report
    int difficulty = 0;
    std::string report;                  // JSON report of the matches
    std::string screenshot;              // write the last frame as PNG, then exit
    std::string stats;                   // JSON timing and memory figures at exit
    std::optional<std::string> channel;  // the host's store channel; nullopt: $TT_CHANNEL
    std::string hostLog;                 // every call that reaches the host, one line each
    bool adsAutoReward = true;           // headless host: a rewarded video succeeds (--ads-auto)
    std::optional<int> level;            // the level the next match plays (1-based)
    std::optional<Language> lang;        // this run's language, not saved; nullopt: the saved one
    bool verbose = false;                // the game's diagnostic log lines on the terminal
    bool help = false;
};

// What an option takes after its name.
enum class OptionValue {
    None,      // a switch: "--name=x" is an error
    Required,  // "--name V" or "--name=V"
    Word,      // optional: "--name=V", or "--name W" where W is exactly the option's word
};

struct OptionRow {
    const char* name;  // "--frames"
    OptionValue value;
    const char* argument;  // what --help shows after the name ("N"); for Word, the word itself
    const char* help;      // --help's text; a '\n' goes on in the next line, under it
    // Sets the options from the value (nullopt: none given); returns an error text or "".
    std::function<std::string(Options& options, const std::optional<std::string>& value)> set;
    const char* alias = nullptr;  // a second name, as "-h"
};

// Every option, in the order --help lists them.
std::span<const OptionRow> optionTable();

struct ParseResult {
    Options options;
    std::string error;  // non-empty: a bad command line (exit status 2)
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
