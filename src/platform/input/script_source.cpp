#include "platform/input/script_source.h"

#include <algorithm>

#include "platform/core/exit_status.h"

namespace engine {

const ScriptValue* ScriptContext::option(std::string_view keyword) const {
    for (const auto& [name, value] : command_.options)
        if (name == keyword) return &value;
    return nullptr;
}

// Only records the message and returns Fail; the run ends when the command passes that result back
// to poll(), which hands the message to runtime.quit().
ScriptStep ScriptContext::fail(std::string reason) {
    source_.failure_ = "script " + source_.script_.file + ":" + std::to_string(command_.line) +
                       ": " + command_.text + " failed: " + reason;
    return ScriptStep::Fail;
}

Vec2 ScriptContext::toScreen(Vec2 reference) const {
    Vec2 screen = runtime_.screenSize();
    // Without a UI each axis stretches by itself: on a 1920x1080 screen (640, 360) becomes (960,
    // 540).
    if (ScriptUi* u = ui()) return u->referenceToScreen(reference, screen);
    return reference * screen / Vec2{1280.0f, 720.0f};
}

ScriptStep ScriptContext::pressKey(Key key) {
    auto i = static_cast<std::size_t>(key);
    if (source_.pressedThisFrame_[i])
        return fail(std::string(keyName(key)) +
                    " was already pressed this frame; put 'frames 1' between the presses");
    // The mark outlasts a release, so down, up, down of one key within a frame fails at the second
    // down.
    source_.pressedThisFrame_[i] = true;
    input_.pressKey(key);
    return ScriptStep::Next;
}

ScriptStep ScriptContext::pressPointer(Vec2 screenPosition) {
    if (source_.pointerPressedThisFrame_)
        return fail(
            "the pointer was already pressed this frame; put 'frames 1' between the presses");
    source_.pointerPressedThisFrame_ = true;
    input_.pointerPress(screenPosition);
    return ScriptStep::Next;
}

void ScriptContext::releaseKeyLater(Key key, int frames) {
    source_.releases_.push_back({key, frames});
}

void ScriptSource::poll(Runtime& runtime, Input& feed) {
    if (state_ != State::Running) return;
    pressedThisFrame_.reset();
    pointerPressedThisFrame_ = false;

    // Taps from earlier frames come up before this frame's commands run.
    for (auto& r : releases_)
        if (--r.framesLeft <= 0) feed.releaseKey(r.key);
    std::erase_if(releases_, [](const PendingRelease& r) { return r.framesLeft <= 0; });

    // The frame that ran since the last poll counts towards the command's wait; its length was
    // this frame's time when that poll ran.
    if (commandStarted_) {
        ++framesWaited_;
        secondsWaited_ += lastFrameSeconds_;
    }
    lastFrameSeconds_ = runtime.time().unscaledDeltaTime;
    while (next_ < script_.commands.size()) {
        const ScriptCommand& cmd = script_.commands[next_];
        ScriptContext ctx(*this, runtime, feed, cmd, framesWaited_, secondsWaited_);
        commandStarted_ = true;
        switch (cmd.exec(ctx)) {
            case ScriptStep::Wait:
                return;
            case ScriptStep::Next:
                ++next_;
                framesWaited_ = 0;
                secondsWaited_ = 0.0;
                commandStarted_ = false;
                break;
            case ScriptStep::Fail:
                state_ = State::Failed;
                releases_.clear();
                runtime.quit(kExitScriptFailed, failure_);
                return;
            case ScriptStep::End:
                state_ = State::Finished;
                releases_.clear();
                return;
        }
    }
    if (releases_.empty()) state_ = State::Finished;
}

}  // namespace engine
