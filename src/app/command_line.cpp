#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <initializer_list>

namespace app {
namespace {

using Value = std::optional<std::string>;
using Setter = std::function<std::string(Options&, const Value&)>;

// The whole string must be used up: "12" and "-3" pass, while "12x", "+5", " 5", an empty string
// and a number too large for the type fail. After a failure `out` may still have changed, as "12x"
// leaves 12 in it.
bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// from_chars also reads "inf" and "nan", which the last test turns away.
bool parseDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// For example, --seconds with -1 gives: --seconds needs a number of 0 or more, not "-1".
std::string refusal(const std::string& needs, const std::string& v) {
    return needs + ", not \"" + v + "\"";
}

// The ways an option sets the Options; `needs` is the error's text, which names the option.
Setter onOff(bool Options::*field) {
    // The value is ignored because these rows are None, and the parser refuses something like
    // --headless=1 before it gets here.
    return [field](Options& o, const Value&) {
        o.*field = true;
        return std::string();
    };
}

// This setter and the next two dereference the value unchecked, so they belong in Required rows
// only, where the parser guarantees one. It can still be empty, as in --scene=, and that is
// refused here.
Setter text(std::string Options::*field, std::string needs) {
    return [field, needs](Options& o, const Value& v) {
        o.*field = *v;
        return v->empty() ? needs : std::string();
    };
}

Setter wholeNumber(long long lo, long long hi, std::string needs,
                   std::function<void(Options&, long long)> store) {
    // Captured by copy, since the setter lives on in the static table after these parameters are
    // gone. `store` runs only for a number within lo and hi, so a row that narrows to int must
    // keep its bounds within int.
    return [=](Options& o, const Value& v) {
        long long n = 0;
        if (!parseInt(*v, n) || n < lo || n > hi) return refusal(needs, *v);
        store(o, n);
        return std::string();
    };
}

// One of a few words; `store` gets which one (its place in `words`).
Setter oneOf(std::initializer_list<const char*> words, std::string needs,
             std::function<void(Options&, const std::string&, std::size_t)> store) {
    // The words are copied into a vector because an initializer_list does not own its array, which
    // is gone by the time the setter runs.
    return [words = std::vector<std::string>(words.begin(), words.end()), needs, store](
               Options& o, const Value& v) {
        for (std::size_t i = 0; i < words.size(); ++i)
            if (*v == words[i]) {
                store(o, *v, i);
                return std::string();
            }
        // The match is exact, case included: "tuka" is refused where "TUKA" is taken.
        return refusal(needs, *v);
    };
}

std::string setSeconds(Options& o, const Value& v) {
    double s = 0;
    if (!parseDouble(*v, s) || s < 0) return refusal("--seconds needs a number of 0 or more", *v);
    o.seconds = s;
    return "";
}

// Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is no whole number. A missing x is tested first, before its position is used to cut the string.
// Width and height are stored only when both are good.
std::string setSize(Options& o, const Value& v) {
    const auto x = v->find('x');
    long long w = 0;
    long long h = 0;
    if (x == std::string::npos || !parseInt(v->substr(0, x), w) || !parseInt(v->substr(x + 1), h) ||
        w < 1 || h < 1 || w > 16384 || h > 16384)
        return refusal("--size needs WIDTHxHEIGHT in pixels, each 1 to 16384", *v);
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
    return "";
}

// No option starts without "--", so the word "still" after --autoplay cannot be misread.
std::string setAutoplay(Options& o, const Value& v) {
    if (v && *v != "still") return refusal("--autoplay takes no value or still", *v);
    o.autoplay = true;
    // Assigned either way, so a later plain --autoplay undoes an earlier "--autoplay still".
    o.stillPlayer = v.has_value();
    return "";
}

using enum OptionValue;

const std::vector<OptionRow>& table() {
    static const std::vector<OptionRow> options = {
        {"--headless", None, "",
         "no window, no sound; fixed 1/60 s frames as fast as the CPU allows",
         onOff(&Options::headless)},
        {"--scene", Required, "NAME", "start in this scene instead of the main menu",
         text(&Options::scene, "--scene needs a scene name")},
        {"--frames", Required, "N", "stop after N frames",
         wholeNumber(0, LLONG_MAX, "--frames needs a whole number of 0 or more",
                     [](Options& o, long long n) { o.frames = n; })},
        {"--seconds", Required, "S", "stop after S seconds of (unscaled) game time", setSeconds},
        {"--script", Required, "FILE", "play scripted input (see docs/scripts.md)",
         text(&Options::script, "--script needs a file")},
        {"--data-dir", Required, "DIR", "keep saves in DIR instead of the user's data folder",
         text(&Options::dataDir, "--data-dir needs a folder")},
        {"--seed", Required, "N", "seed of the game's random draws (default 1)",
         wholeNumber(0, LLONG_MAX, "--seed needs a whole number of 0 or more",
                     [](Options& o, long long n) { o.seed = static_cast<std::uint64_t>(n); })},
        {"--size", Required, "WxH", "window size in pixels (default 1280x720)", setSize},
        {"--autoplay", Word, "still",
         "the computer plays the player's paddle too (starts in the match);\n"
         "still: it only serves and leaves the paddle parked at home",
         setAutoplay},
        {"--pro", None, "",
         "pro mode: the computer reads and places the ball, a still paddle\n"
         "only blocks (else the difficulty panel's saved choice)",
         onOff(&Options::pro)},
        {"--matches", Required, "N",
         "play N matches (with --autoplay), each level's outcome shown, then a retry",
         wholeNumber(1, 1000000, "--matches needs a whole number of 1 or more",
                     [](Options& o, long long n) { o.matches = static_cast<int>(n); })},
        {"--difficulty", Required, "D", "the computer's difficulty: 0, 1 or 2 (default 0)",
         wholeNumber(0, 2, "--difficulty needs 0, 1 or 2",
                     [](Options& o, long long n) { o.difficulty = static_cast<int>(n); })},
        {"--report", Required, "FILE",
         "write the statistics of --matches as JSON (a one-line summary is\nprinted too)",
         text(&Options::report, "--report needs a file")},
        {"--screenshot", Required, "FILE",
         "write the frame after --frames N (or the script) as PNG and exit",
         text(&Options::screenshot, "--screenshot needs a file")},
        {"--stats", Required, "FILE",
         "write frame-time, memory and start-up figures as JSON at exit\n(frames, fps_mean, "
         "frame_ms_p50/p99, peak_rss_mb, first_frame_ms,\ncpu_ms_per_frame; in a window, "
         "picture_step: "
         "the automatic picture's\nstep at the end, 0 the best)",
         text(&Options::stats, "--stats needs a file")},
        {"--channel", Required, "NAME",
         "the host's store channel: TUKA, ZU or DREX (else $TT_CHANNEL)",
         oneOf({"TUKA", "ZU", "DREX"}, "--channel needs TUKA, ZU or DREX",
               [](Options& o, const std::string& v, std::size_t) { o.channel = v; })},
        {"--host-log", Required, "FILE",
         "write every call that reaches the advertisement host, one a line",
         text(&Options::hostLog, "--host-log needs a file")},
        {"--ads-auto", Required, "R",
         "how the headless host answers a rewarded video: reward or fail",
         oneOf({"reward", "fail"}, "--ads-auto needs reward or fail",
               [](Options& o, const std::string&, std::size_t i) { o.adsAutoReward = i == 0; })},
        {"--level", Required, "N", "the level the next match plays (1 to the last level)",
         wholeNumber(1, 100000, "--level needs a whole number of 1 or more",
                     [](Options& o, long long n) { o.level = static_cast<int>(n); })},
        {"--lang", Required, "zh|en", "sets the language for this run",
         oneOf({"zh", "en"}, "--lang needs zh or en",
               [](Options& o, const std::string&, std::size_t i) {
                   o.lang = i == 0 ? Language::Chinese : Language::English;
               })},
        {"--verbose", None, "", "also show the game's diagnostic log lines",
         onOff(&Options::verbose)},
        {"--help", None, "", "show this and exit", onOff(&Options::help), "-h"},
    };
    return options;
}

// The alias is tested for null first, because a std::string must not be compared with a null
// pointer.
const OptionRow* findOption(const std::string& name) {
    for (const OptionRow& row : table())
        if (name == row.name || (row.alias && name == row.alias)) return &row;
    return nullptr;
}

// Options that only make sense together; the last failed rule is the one reported.
std::string checkCombinations(const Options& o) {
    // Each rule overwrites the error instead of returning: "--matches 3 --screenshot a.png
    // --headless" reports the screenshot's complaint, not the missing --autoplay.
    std::string error;
    if (o.matches && !o.autoplay)
        error = "--matches needs --autoplay (someone has to play the near paddle)";
    if (!o.report.empty() && !o.matches) error = "--report needs --matches";
    if (!o.screenshot.empty() && o.headless)
        error = "--screenshot needs the window (drop --headless)";
    // Without a last frame to take, a run would end (or be stopped) with no picture written.
    else if (!o.screenshot.empty() && o.script.empty() && (!o.frames || *o.frames < 1))
        error = "--screenshot needs --frames N (1 or more) or a --script: it takes the last frame";
    return error;
}

}  // namespace

std::span<const OptionRow> optionTable() { return table(); }

std::string usage() {
    constexpr std::size_t kColumn = 18;  // the widest name with its value, "--autoplay [still]"
    std::string out = "usage: tabletennis [options]\n";
    for (const OptionRow& row : table()) {
        std::string label = row.name;
        if (row.value == Required) label += std::string(" ") + row.argument;
        if (row.value == Word) label += std::string(" [") + row.argument + "]";
        // Pads a short label and never cuts a long one: "--pro" gets 13 spaces, a label over 18
        // characters stays whole.
        label.resize(std::max(label.size(), kColumn), ' ');
        out += "  " + label + "  ";
        // A line break in the help text continues under the help column, at 22 spaces: 2 before
        // the label, 18 for it and 2 after.
        for (const char* c = row.help; *c; ++c)
            out += *c == '\n' ? "\n" + std::string(kColumn + 4, ' ') : std::string(1, *c);
        out += "\n";
    }
    return out +
           "exit status: 0 done, 2 bad command line (an unknown option or scene, a bad value, a\n"
           "script that cannot be read or has a bad line), 3 a script's expect (or another of\n"
           "its commands) failed, 1 other errors\n";
}

// Accepts "--name value" and "--name=value". A repeated option overrides the earlier one, and on
// an error the options read so far remain in the result.
ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        Value value;
        // Only the first "=" splits, so --script=a=b names the file "a=b". The short alias has no
        // such form: "-h=1" is looked up whole and is unknown.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const OptionRow* row = findOption(name);
        if (!row) {
            r.error = "unknown option \"" + args[i] + "\"";
            return r;
        }
        if (row->value == None && value) {
            r.error = name + " takes no value";
            return r;
        }
        if (row->value == Required && !value) {
            if (i + 1 >= args.size()) {
                r.error = name + " needs a value";
                return r;
            }
            // The next argument is taken whatever it looks like, so the -1 in "--seconds -1"
            // reaches the setter, which refuses it with its own message.
            value = args[++i];
        }
        // An optional word is taken only when it matches exactly; in "--autoplay --pro" the second
        // argument is left to be read as an option.
        if (row->value == Word && !value && i + 1 < args.size() && args[i + 1] == row->argument)
            value = args[++i];
        if (std::string e = row->set(r.options, value); !e.empty()) {
            r.error = e;
            return r;
        }
    }
    // Waits for the last argument so that order does not matter: --matches may come before or
    // after --autoplay.
    r.error = checkCombinations(r.options);
    return r;
}

}  // namespace app
