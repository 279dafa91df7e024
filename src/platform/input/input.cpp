#include "platform/input/input.h"

#include <cassert>

namespace engine {

Input::Input() {
    // A frame's events fit without growing once the feed has seen a busy frame or two.
    pending_.reserve(64);
}

float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return pointerDelta_.x * sensitivity_;
    if (name == "Mouse Y") return pointerDelta_.y * sensitivity_;
    return 0.0f;
}

void Input::pressKey(Key key) {
    assert(key < Key::Count);
    pending_.push_back({InputEvent::Type::KeyPress, key, {}});
    if (liveHeld_[index(key)]) return;
    liveHeld_[index(key)] = true;
    wentDown_[index(key)] = true;
}

void Input::releaseKey(Key key) {
    assert(key < Key::Count);
    pending_.push_back({InputEvent::Type::KeyRelease, key, {}});
    if (!liveHeld_[index(key)]) return;
    liveHeld_[index(key)] = false;
    wentUp_[index(key)] = true;
}

void Input::pointerPress(Vec2 position) {
    pending_.push_back({InputEvent::Type::PointerPress, Key::A, position});
    livePosition_ = position;
    if (liveHeldPointer_) return;
    liveHeldPointer_ = true;
    pointerWentDown_ = true;
}

void Input::pointerMove(Vec2 position) {
    pending_.push_back({InputEvent::Type::PointerMove, Key::A, position});
    movedSinceSnapshot_ += position - livePosition_;
    livePosition_ = position;
}

void Input::pointerRelease(Vec2 position) {
    pending_.push_back({InputEvent::Type::PointerRelease, Key::A, position});
    movedSinceSnapshot_ += position - livePosition_;
    livePosition_ = position;
    if (!liveHeldPointer_) return;
    liveHeldPointer_ = false;
    pointerWentUp_ = true;
}

void Input::releaseAll() {
    for (std::size_t i = 0; i < kKeyCount; ++i)
        if (liveHeld_[i]) releaseKey(static_cast<Key>(i));
    if (liveHeldPointer_) pointerRelease(livePosition_);
}

void Input::feed(const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::KeyPress:
            pressKey(event.key);
            break;
        case InputEvent::Type::KeyRelease:
            releaseKey(event.key);
            break;
        case InputEvent::Type::PointerPress:
            pointerPress(event.position);
            break;
        case InputEvent::Type::PointerMove:
            pointerMove(event.position);
            break;
        case InputEvent::Type::PointerRelease:
            pointerRelease(event.position);
            break;
    }
}

void Input::takeSnapshot() {
    // A key that went down counts as held for this frame even when it is already up again: a
    // quick tap (down and up between two frames) must still reach code that tests "held".
    held_ = liveHeld_ | wentDown_;
    down_ = wentDown_;
    up_ = wentUp_;
    // A consumed key comes back with its release (a new press after it is seen again).
    consumed_ &= ~wentUp_;
    held_ &= ~consumed_;
    down_ &= ~consumed_;
    wentDown_.reset();
    wentUp_.reset();

    pointerHeld_ = liveHeldPointer_;
    pointerDown_ = pointerWentDown_;
    pointerUp_ = pointerWentUp_;
    pointerWentDown_ = pointerWentUp_ = false;
    pointerPosition_ = livePosition_;
    pointerDelta_ = movedSinceSnapshot_;
    movedSinceSnapshot_ = Vec2{0.0f};

    focused_ = liveFocused_;
    focusLost_ = lostSinceSnapshot_;
    lostSinceSnapshot_ = false;

    pending_.clear();
}

void Input::consumeKey(Key key) {
    const std::size_t i = index(key);
    held_[i] = down_[i] = false;
    if (liveHeld_[i]) consumed_[i] = true;
}

void Input::setFocused(bool focused) {
    if (liveFocused_ && !focused) lostSinceSnapshot_ = true;
    liveFocused_ = focused;
}

}  // namespace engine
