// Runs a script (script.h) as an input source: at frame step 1 it feeds the script's keys and
// pointer, clicks UI objects and checks expectations, so an `expect` sees the state left by the
// previous frame. A failed command ends the run: runtime.quit(3, "script FILE:LINE: ...").
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/input_stage.h"
#include "platform/input/script.h"
#include "platform/input/script_ui.h"

namespace engine {

class ScriptSource;

// A command's view while it runs; valid during its exec call only.
class ScriptContext {
  public:
    Runtime& runtime() const { return runtime_; }
    Input& input() const { return input_; }
    const ScriptCommand& command() const { return command_; }
    // The registered UI, or null.
    ScriptUi* ui() const { return runtime_.findService<ScriptUi>(); }

    // Arguments by position, of the kinds the command's table entry declares.
    std::int64_t count(std::size_t i) const { return std::get<std::int64_t>(command_.args.at(i)); }
    double number(std::size_t i) const { return std::get<double>(command_.args.at(i)); }
    Key key(std::size_t i) const { return std::get<Key>(command_.args.at(i)); }
    const std::string& text(std::size_t i) const {
        return std::get<std::string>(command_.args.at(i));
    }
    // The value of an option that was given, or null.
    const ScriptValue* option(std::string_view keyword) const;

    // True on the command's first run; then it waited framesWaited() frames, which took
    // secondsWaited() of unscaled time (so waiting goes on while the game is paused).
    bool entering() const { return framesWaited_ == 0; }
    std::int64_t framesWaited() const { return framesWaited_; }
    double secondsWaited() const { return secondsWaited_; }

    // Ends the run: the message becomes "script FILE:LINE: TEXT failed: REASON".
    ScriptStep fail(std::string reason);
    // Reference pixels (1280x720, origin bottom left) to this screen's pixels.
    Vec2 toScreen(Vec2 reference) const;
    // Presses for the game: a second press of the same key or of the pointer in one frame would
    // merge with the first, so it fails the command instead.
    ScriptStep pressKey(Key key);
    ScriptStep pressPointer(Vec2 screenPosition);
    // Releases `key` at the start of the frame `frames` frames from now.
    void releaseKeyLater(Key key, int frames);

  private:
    friend class ScriptSource;
    ScriptContext(ScriptSource& source, Runtime& runtime, Input& input,
                  const ScriptCommand& command, std::int64_t framesWaited, double secondsWaited)
        : source_(source),
          runtime_(runtime),
          input_(input),
          command_(command),
          framesWaited_(framesWaited),
          secondsWaited_(secondsWaited) {}

    ScriptSource& source_;
    Runtime& runtime_;
    Input& input_;
    const ScriptCommand& command_;
    std::int64_t framesWaited_;
    double secondsWaited_;
};

class ScriptSource : public InputSource {
  public:
    enum class State { Running, Finished, Failed };

    explicit ScriptSource(Script script) : script_(std::move(script)) {}

    void poll(Runtime& runtime, Input& feed) override;

    State state() const { return state_; }
    // Every command ran (and a last tap's key is up again), or `quit` ran.
    bool finished() const { return state_ == State::Finished; }
    bool failed() const { return state_ == State::Failed; }
    // The quit message of a failed run.
    const std::string& failure() const { return failure_; }
    const Script& script() const { return script_; }

  private:
    friend class ScriptContext;
    struct PendingRelease {
        Key key;
        int framesLeft;
    };

    Script script_;
    State state_ = State::Running;
    std::string failure_;
    std::size_t next_ = 0;  // command running now
    std::int64_t framesWaited_ = 0;
    double secondsWaited_ = 0.0;
    bool commandStarted_ = false;
    float lastFrameSeconds_ = 0.0f;  // unscaled length of the frame of the last poll
    std::vector<PendingRelease> releases_;
    std::bitset<kKeyCount> pressedThisFrame_;
    bool pointerPressedThisFrame_ = false;
};

}  // namespace engine
