/*
 * Turns recorded input into line-based text and back, and holds the two ends that use it: a
 * recorder that stamps events with a frame number, and a player that feeds them again under the
 * same numbers. The order of the text matters when reading. The frame count has to come before the
 * events, because each event's frame is checked against it. Frames may not go backwards, because
 * playback walks the events with a single forward index.
 */
#include "platform/input/input_recording.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/input/text_lines.h"

namespace engine {

namespace {

constexpr std::string_view kHeader = "tabletennis-input-recording 1";

// Shortest text that reads back as the same float, so a saved recording replays exactly.
void appendNumber(std::string& out, float v) {
    // The shortest form of a float takes at most 15 characters (sign, nine digits, point, exponent
    // such as e-38), so the conversion cannot run out of room.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, end);
}

// from_chars stops at the first character it cannot use, so the end check is what rejects "12x". A
// number too large for T fails through ec.
template <class T>
bool parseWhole(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// from_chars accepts "inf" and "nan", and a NaN would slip past the caller's "<= 0" test on the
// screen size.
bool parseFinite(std::string_view text, float& out) {
    return parseWhole(text, out) && std::isfinite(out);
}

std::string_view eventWords(InputEvent::Type type) {
    switch (type) {
        case InputEvent::Type::KeyPress:
            return "key down";
        case InputEvent::Type::KeyRelease:
            return "key up";
        case InputEvent::Type::PointerPress:
            return "pointer down";
        case InputEvent::Type::PointerMove:
            return "pointer move";
        case InputEvent::Type::PointerRelease:
            return "pointer up";
    }
    return {};
}

}  // namespace

std::string formatRecording(const InputRecording& recording) {
    std::string out;
    out.append(kHeader).append("\nscreen ");
    appendNumber(out, recording.screenSize.x);
    out += ' ';
    appendNumber(out, recording.screenSize.y);
    out.append("\nframes ").append(std::to_string(recording.frameCount)).append("\n");
    for (const auto& r : recording.events) {
        out.append(std::to_string(r.frame)).append(" ").append(eventWords(r.event.type));
        bool isKey = r.event.type == InputEvent::Type::KeyPress ||
                     r.event.type == InputEvent::Type::KeyRelease;
        if (isKey) {
            out.append(" ").append(keyName(r.event.key));
        } else {
            out += ' ';
            appendNumber(out, r.event.position.x);
            out += ' ';
            appendNumber(out, r.event.position.y);
        }
        out += '\n';
    }
    return out;
}

std::optional<InputRecording> parseRecording(std::string_view text, std::string_view file,
                                             std::string& error) {
    InputRecording rec;
    bool haveScreen = false, haveFrames = false;
    int lineNo = 0;
    // Reads lineNo by reference, so the message names the line being parsed at the time of the
    // call.
    auto fail = [&](const std::string& message) {
        error = std::string(file) + ":" + std::to_string(lineNo) + ": " + message;
        return std::nullopt;
    };
    for (std::string_view line : splitLines(text)) {
        ++lineNo;
        std::vector<std::string_view> w = splitWords(line);
        if (lineNo == 1) {
            if (line != kHeader)
                return fail("not an input recording (expected '" + std::string(kHeader) + "')");
            continue;
        }
        if (w.empty()) continue;
        // The two flags make the first non-blank line after the header the screen and the next one
        // the frames; later ones are events.
        if (!haveScreen) {
            if (w.size() != 3 || w[0] != "screen" || !parseFinite(w[1], rec.screenSize.x) ||
                !parseFinite(w[2], rec.screenSize.y) || rec.screenSize.x <= 0 ||
                rec.screenSize.y <= 0)
                return fail("expected 'screen WIDTH HEIGHT'");
            haveScreen = true;
            continue;
        }
        if (!haveFrames) {
            if (w.size() != 2 || w[0] != "frames" || !parseWhole(w[1], rec.frameCount) ||
                rec.frameCount < 0)
                return fail("expected 'frames COUNT'");
            haveFrames = true;
            continue;
        }
        RecordedEvent r;
        if (w.size() < 3 || !parseWhole(w[0], r.frame))
            return fail("expected 'FRAME key|pointer ...'");
        // With "frames 3" the valid frames are 0, 1 and 2.
        if (r.frame < 0 || r.frame >= rec.frameCount)
            return fail("frame " + std::string(w[0]) + " is outside the recording's " +
                        std::to_string(rec.frameCount) + " frames");
        // Equal frames pass, since one frame can hold several events; their order in the text is
        // the order they are fed.
        if (!rec.events.empty() && r.frame < rec.events.back().frame)
            return fail("frame " + std::string(w[0]) + " comes after frame " +
                        std::to_string(rec.events.back().frame));
        // The word count includes the frame: "12 key down A" is 4 words. A wrong count falls
        // through to the general message at the end.
        if (w[1] == "key" && w.size() == 4) {
            if (w[2] == "down")
                r.event.type = InputEvent::Type::KeyPress;
            else if (w[2] == "up")
                r.event.type = InputEvent::Type::KeyRelease;
            else
                return fail("expected 'key down|up NAME'");
            auto key = keyFromName(w[3]);
            if (!key) return fail("unknown key '" + std::string(w[3]) + "'");
            r.event.key = *key;
        } else if (w[1] == "pointer" && w.size() == 5) {
            if (w[2] == "down")
                r.event.type = InputEvent::Type::PointerPress;
            else if (w[2] == "move")
                r.event.type = InputEvent::Type::PointerMove;
            else if (w[2] == "up")
                r.event.type = InputEvent::Type::PointerRelease;
            else
                return fail("expected 'pointer down|move|up X Y'");
            if (!parseFinite(w[3], r.event.position.x) || !parseFinite(w[4], r.event.position.y))
                return fail("bad pointer position '" + std::string(w[3]) + " " + std::string(w[4]) +
                            "'");
        } else {
            return fail("expected 'FRAME key down|up NAME' or 'FRAME pointer down|move|up X Y'");
        }
        rec.events.push_back(r);
    }
    if (!haveFrames) {
        lineNo = std::max(lineNo, 1);
        return fail("the recording ends before its 'screen' and 'frames' lines");
    }
    return rec;
}

bool saveRecording(const InputRecording& recording, const std::filesystem::path& file,
                   std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << formatRecording(recording);
    // Pushes buffered bytes out before the test, so a write that fails late is noticed. A failed
    // open leaves the stream bad as well, so one check covers both.
    out.flush();
    if (!out) {
        error = file.string() + ": cannot write the input recording";
        return false;
    }
    return true;
}

std::optional<InputRecording> loadRecording(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!readTextFile(file, text)) {
        error = file.string() + ": cannot read the input recording";
        return std::nullopt;
    }
    return parseRecording(text, file.string(), error);
}

// frameCount doubles as the number of the frame being recorded: the first call stores its events
// under 0 and then makes the count 1. Frames without events count too, which keeps the gaps for
// playback. After clear() the count is 0 again, so the screen size is taken afresh.
void InputRecorder::recordFrame(const Runtime& runtime, std::span<const InputEvent> events) {
    if (recording_.frameCount == 0) recording_.screenSize = runtime.screenSize();
    for (const auto& e : events) recording_.events.push_back({recording_.frameCount, e});
    ++recording_.frameCount;
}

void PlaybackSource::poll(Runtime& runtime, Input& feed) {
    if (finished()) return;
    // Worked out at each poll, so it follows a change of window size. Recorded at 1280 wide and
    // played at 2560, x = 100 becomes 200.
    Vec2 scale = runtime.screenSize() / recording_.screenSize;
    // Stops at the first event of a later frame and leaves next_ there for a coming poll. This
    // needs events sorted by frame: one with a number below frame_ would never match and would
    // hold back those after it.
    for (; next_ < recording_.events.size() && recording_.events[next_].frame == frame_; ++next_) {
        InputEvent e = recording_.events[next_].event;
        e.position *= scale;
        feed.feed(e);
    }
    ++frame_;
}

}  // namespace engine
