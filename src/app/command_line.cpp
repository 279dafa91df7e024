#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace app {
namespace {

bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

}  // namespace

std::string usage() {
    return "usage: tabletennis [options]\n"
           "  --headless          no window, no sound; fixed 1/60 s frames as fast as the CPU "
           "allows\n"
           "  --scene NAME        start in this scene instead of the main menu\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of (unscaled) game time\n"
           "  --script FILE       play scripted input (see docs/scripts.md)\n"
           "  --data-dir DIR      keep saves in DIR instead of the user's data folder\n"
           "  --seed N            seed of the game's random draws (default 1)\n"
           "  --size WxH          window size in pixels (default 1280x720)\n"
           "  --autoplay [still]  the computer plays the player's paddle too (starts in the "
           "match);\n"
           "                      still: it only serves and leaves the paddle parked at home\n"
           "  --pro               pro mode: the computer reads and places the ball, a still "
           "paddle\n"
           "                      only blocks (else the difficulty panel's saved switch)\n"
           "  --matches N         play N matches (with --autoplay), each level's outcome shown, "
           "then a retry\n"
           "  --difficulty D      the computer's difficulty: 0, 1 or 2 (default 0)\n"
           "  --report FILE       write the statistics of --matches as JSON\n"
           "  --screenshot FILE   write the frame after --frames N (or the script) as PNG and "
           "exit\n"
           "  --stats FILE        write frame-time, memory and start-up figures as JSON at exit\n"
           "  --channel NAME      the host's store channel: TUKA, ZU or DREX (else "
           "$TABLETENNIS_CHANNEL)\n"
           "  --host-log FILE     write every call that reaches the advertisement host, one a "
           "line\n"
           "  --ads-auto R        how the headless host answers a rewarded video: reward or fail\n"
           "  --level N           the level the next match plays (1 to the last level)\n"
           "  --verbose           also show the game's diagnostic log lines\n"
           "  --help              show this and exit\n"
           "exit status: 0 done, 2 bad command line (an unknown option or scene, a bad value, a\n"
           "script that cannot be read or has a bad line), 3 a script's expect (or another of\n"
           "its commands) failed, 1 other errors\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Options that take a value; each returns an error text or "".
    const std::map<std::string, std::function<std::string(const std::string&)>> valued = {
        {"--scene",
         [&](const std::string& v) {
             o.scene = v;
             return v.empty() ? "--scene needs a scene name" : "";
         }},
        {"--frames",
         [&](const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, n) || n < 0)
                 return "--frames needs a whole number of 0 or more, not \"" + v + "\"";
             o.frames = n;
             return "";
         }},
        {"--seconds",
         [&](const std::string& v) -> std::string {
             double s = 0;
             if (!parseDouble(v, s) || s < 0)
                 return "--seconds needs a number of 0 or more, not \"" + v + "\"";
             o.seconds = s;
             return "";
         }},
        {"--script",
         [&](const std::string& v) {
             o.script = v;
             return v.empty() ? "--script needs a file" : "";
         }},
        {"--data-dir",
         [&](const std::string& v) {
             o.dataDir = v;
             return v.empty() ? "--data-dir needs a folder" : "";
         }},
        {"--seed",
         [&](const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, n) || n < 0)
                 return "--seed needs a whole number of 0 or more, not \"" + v + "\"";
             o.seed = static_cast<std::uint64_t>(n);
             return "";
         }},
        {"--matches",
         [&](const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, n) || n < 1 || n > 1000000)
                 return "--matches needs a whole number of 1 or more, not \"" + v + "\"";
             o.matches = static_cast<int>(n);
             return "";
         }},
        {"--difficulty",
         [&](const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, n) || n < 0 || n > 2)
                 return "--difficulty needs 0, 1 or 2, not \"" + v + "\"";
             o.difficulty = static_cast<int>(n);
             return "";
         }},
        {"--report",
         [&](const std::string& v) {
             o.report = v;
             return v.empty() ? "--report needs a file" : "";
         }},
        {"--level",
         [&](const std::string& v) -> std::string {
             long long n = 0;
             if (!parseInt(v, n) || n < 1 || n > 100000)
                 return "--level needs a whole number of 1 or more, not \"" + v + "\"";
             o.level = static_cast<int>(n);
             return "";
         }},
        {"--screenshot",
         [&](const std::string& v) {
             o.screenshot = v;
             return v.empty() ? "--screenshot needs a file" : "";
         }},
        {"--stats",
         [&](const std::string& v) {
             o.stats = v;
             return v.empty() ? "--stats needs a file" : "";
         }},
        {"--channel",
         [&](const std::string& v) -> std::string {
             if (v != "TUKA" && v != "ZU" && v != "DREX")
                 return "--channel needs TUKA, ZU or DREX, not \"" + v + "\"";
             o.channel = v;
             return "";
         }},
        {"--host-log",
         [&](const std::string& v) {
             o.hostLog = v;
             return v.empty() ? "--host-log needs a file" : "";
         }},
        {"--ads-auto",
         [&](const std::string& v) -> std::string {
             if (v != "reward" && v != "fail")
                 return "--ads-auto needs reward or fail, not \"" + v + "\"";
             o.adsAutoReward = v == "reward";
             return "";
         }},
        {"--size",
         [&](const std::string& v) -> std::string {
             const auto x = v.find('x');
             long long w = 0;
             long long h = 0;
             if (x == std::string::npos || !parseInt(v.substr(0, x), w) ||
                 !parseInt(v.substr(x + 1), h) || w < 1 || h < 1 || w > 16384 || h > 16384)
                 return "--size needs WIDTHxHEIGHT in pixels, each 1 to 16384, not \"" + v + "\"";
             o.width = static_cast<int>(w);
             o.height = static_cast<int>(h);
             return "";
         }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool hasInlineValue = false;
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasInlineValue = true;
        }
        if (a == "--autoplay") {
            // One optional word; no option starts without "--", so "still" cannot be misread.
            if (!hasInlineValue && i + 1 < args.size() && args[i + 1] == "still") {
                value = args[++i];
                hasInlineValue = true;
            }
            if (hasInlineValue && value != "still") {
                r.error = "--autoplay takes no value or still, not \"" + value + "\"";
                return r;
            }
            o.autoplay = true;
            o.stillPlayer = hasInlineValue;
            continue;
        }
        if (a == "--headless" || a == "--help" || a == "-h" || a == "--verbose" || a == "--pro") {
            if (hasInlineValue) {
                r.error = a + " takes no value";
                return r;
            }
            (a == "--headless"  ? o.headless
             : a == "--verbose" ? o.verbose
             : a == "--pro"     ? o.pro
                                : o.help) = true;
            continue;
        }
        auto it = valued.find(a);
        if (it == valued.end()) {
            r.error = "unknown option \"" + args[i] + "\"";
            return r;
        }
        if (!hasInlineValue) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return r;
            }
            value = args[++i];
        }
        if (std::string e = it->second(value); !e.empty()) {
            r.error = e;
            return r;
        }
    }
    if (o.matches && !o.autoplay)
        r.error = "--matches needs --autoplay (someone has to play the near paddle)";
    if (!o.report.empty() && !o.matches) r.error = "--report needs --matches";
    if (!o.screenshot.empty() && o.headless)
        r.error = "--screenshot needs the window (drop --headless)";
    // Without a last frame to take, a run would end (or be stopped) with no picture written.
    else if (!o.screenshot.empty() && o.script.empty() && (!o.frames || *o.frames < 1))
        r.error =
            "--screenshot needs --frames N (1 or more) or a --script: it takes the last frame";
    return r;
}

}  // namespace app
