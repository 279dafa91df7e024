// The input service: one snapshot per frame of keys and the primary pointer, and the feed through
// which sources (device, script, playback) hand in events. Knows nothing of SDL.
//
// Events fed between two snapshots accumulate, so a press and a release inside one frame still
// show as "went down" and "went up" in the next snapshot, with "held" false at its end.
#pragma once

#include <bitset>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/key.h"

namespace engine {

// One fed event, as a recording keeps it. Pointer positions are screen pixels, origin bottom left.
struct InputEvent {
    enum class Type : std::uint8_t {
        KeyPress,
        KeyRelease,
        PointerPress,
        PointerMove,
        PointerRelease
    };
    Type type = Type::KeyPress;
    Key key = Key::A;     // key events only
    Vec2 position{0.0f};  // pointer events only

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class Input {
  public:
    Input();

    // ---- this frame's snapshot (what components read)
    // Held at the end of the events that made this snapshot, or went down among them (a tap
    // shorter than a frame is held for that one frame).
    bool getKey(Key key) const { return held_[index(key)]; }
    // Went down (up) at least once since the previous snapshot.
    bool getKeyDown(Key key) const { return down_[index(key)]; }
    bool getKeyUp(Key key) const { return up_[index(key)]; }
    // The primary pointer: the mouse's left button or the first touch.
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerDown() const { return pointerDown_; }
    bool pointerUp() const { return pointerUp_; }
    // Pixels, origin bottom left.
    Vec2 pointerPosition() const { return pointerPosition_; }
    // Movement since the previous snapshot, pixels. A press that starts somewhere else (a new
    // touch) moves the pointer there without counting as movement.
    Vec2 pointerDelta() const { return pointerDelta_; }
    // "Mouse X" / "Mouse Y": pointer movement this frame in pixels times the sensitivity; 0 for any
    // other name.
    float axis(std::string_view name) const;
    float sensitivity() const { return sensitivity_; }
    void setSensitivity(float perPixel) { sensitivity_ = perPixel; }

    // Set by the UI while the pointer is over (or pressing) one of its controls, so that game code
    // ignores presses meant for a button. The UI keeps it current; input never clears it.
    bool pointerCapturedByUi() const { return pointerCapturedByUi_; }
    // Whether the window shows its mouse cursor; the game may hide it (the window applies it).
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    void setPointerCapturedByUi(bool captured) { pointerCapturedByUi_ = captured; }
    // Whether the player is with the game: the window has the focus and is not minimised.
    // focusLost() holds for the one snapshot after the player left (a match pauses on it).
    bool focused() const { return focused_; }
    bool focusLost() const { return focusLost_; }

    // ---- the feed (sources call these; the effect shows in the next snapshot)
    // A press of a key already down (auto-repeat) and a release of a key already up are ignored.
    void pressKey(Key key);
    void releaseKey(Key key);
    void pointerPress(Vec2 position);
    void pointerMove(Vec2 position);
    void pointerRelease(Vec2 position);
    // Releases every held key and the pointer (the window lost focus).
    void releaseAll();
    // The window gained or lost the focus (or was minimised or restored).
    void setFocused(bool focused);
    // Takes the key for whoever asked first in the frame (a card over the game closing on the back
    // key): the rest of the frame, and every frame until the key is released, sees it up.
    void consumeKey(Key key);
    // Feeds a recorded event.
    void feed(const InputEvent& event);
    // Events fed since the last snapshot, in order.
    std::span<const InputEvent> pendingEvents() const { return pending_; }

    // Turns the events fed since the previous call into this frame's snapshot (InputStage does it).
    void takeSnapshot();

  private:
    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }

    // The snapshot.
    std::bitset<kKeyCount> held_, down_, up_;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    Vec2 pointerPosition_{0.0f};
    Vec2 pointerDelta_{0.0f};

    // State as of the last fed event, and what happened since the last snapshot.
    std::bitset<kKeyCount> liveHeld_, wentDown_, wentUp_;
    std::bitset<kKeyCount> consumed_;  // unseen until released
    bool liveHeldPointer_ = false, pointerWentDown_ = false, pointerWentUp_ = false;
    Vec2 livePosition_{0.0f};
    Vec2 movedSinceSnapshot_{0.0f};
    std::vector<InputEvent> pending_;

    float sensitivity_ = 0.1f;
    bool pointerCapturedByUi_ = false;
    bool cursorVisible_ = true;
    bool focused_ = true, focusLost_ = false, liveFocused_ = true, lostSinceSnapshot_ = false;
};

}  // namespace engine
