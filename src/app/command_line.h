// The game binary's options. Later features add theirs here, to the one parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    std::optional<std::string> channel;  // the host's store channel; nullopt: $TABLETENNIS_CHANNEL
    std::string hostLog;                 // every call that reaches the host, one line each
    bool adsAutoReward = true;           // headless host: a rewarded video succeeds (--ads-auto)
    std::optional<int> level;            // the level the next match plays (1-based)
    bool verbose = false;                // the game's diagnostic log lines on the terminal
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: a bad command line (exit status 2)
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
