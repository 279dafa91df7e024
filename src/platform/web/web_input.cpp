/*
 * Reduces browser events to one primary pointer and a set of named keys on the input feed. Mouse
 * and touch share that pointer: a press is accepted only while neither finger_ nor mouseHeld_ is
 * set, so both are never held at once. Positions are scaled with the sizes last given to setSizes.
 */
#include "platform/web/web_input.h"

#include <array>
#include <utility>

namespace engine::web {

void InputTranslator::setSizes(Vec2 cssSize, Vec2 pixelSize) {
    cssSize_ = cssSize;
    pixelSize_ = pixelSize;
}

Vec2 InputTranslator::toPixels(Vec2 css) const {
    // The floor of 1 avoids dividing by zero while the canvas has no size. With 640x360 CSS pixels
    // on a 1280x720 buffer the scale is 2, so CSS (10, 0) becomes (20, 719).
    const Vec2 scale = pixelSize_ / glm::max(cssSize_, Vec2(1.0f));
    return {css.x * scale.x, pixelSize_.y - 1.0f - css.y * scale.y};
}

void InputTranslator::pointer(const PointerEvent& e, Input& feed) {
    using K = PointerEvent::Kind;
    const Vec2 p = toPixels(e.css);
    if (e.touch) {
        if (e.kind == K::Down) {
            if (finger_ || mouseHeld_) return;  // one finger plays; the others are ignored
            finger_ = e.id;
            feed.pointerPress(p);
        } else if (finger_ && *finger_ == e.id) {
            // Up and Cancel both release, since a cancelled touch would otherwise leave the
            // pointer held.
            if (e.kind == K::Move) {
                feed.pointerMove(p);
            } else {
                feed.pointerRelease(p);
                finger_.reset();
            }
        }
        return;
    }
    if (e.kind == K::Move) {
        // Mouse moves count with or without a button held, but are dropped during a touch so that
        // the pointer doesn't jump away from the finger.
        if (!finger_) feed.pointerMove(p);
        return;
    }
    if (e.id != 0 || finger_) return;  // only the left button, and not while a finger plays
    if (e.kind == K::Down) {
        if (mouseHeld_) return;
        mouseHeld_ = true;
        feed.pointerPress(p);
    } else if (mouseHeld_) {
        // A release whose press was not accepted never gets here, so the feed sees presses and
        // releases in pairs.
        mouseHeld_ = false;
        feed.pointerRelease(p);
    }
}

bool InputTranslator::key(std::string_view code, bool down, bool repeat, Input& feed) {
    const auto k = mapKey(code);
    if (!k) return false;
    // A repeat is still claimed as the game's key but doesn't press it again.
    if (repeat) return true;
    if (down)
        feed.pressKey(*k);
    else
        feed.releaseKey(*k);
    return true;
}

void InputTranslator::focus(bool focused, Input& feed) {
    if (!focused) {
        feed.releaseAll();
        // Forgetting the holder makes a late Up from the old press do nothing and lets the next
        // Down be accepted.
        finger_.reset();
        mouseHeld_ = false;
    }
    feed.setFocused(focused);
}

std::optional<Key> InputTranslator::mapKey(std::string_view code) {
    // "Digit7" -> 7, "F12" -> 12; nullopt when what follows the prefix is not a small number.
    auto numberAfter = [&](std::string_view prefix) -> std::optional<int> {
        if (!code.starts_with(prefix)) return std::nullopt;
        const std::string_view rest = code.substr(prefix.size());
        if (rest.empty() || rest.size() > 2) return std::nullopt;
        int n = 0;
        for (char c : rest) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    // This needs the letters, digits and function keys each to be consecutive in Key: "KeyC" is A
    // plus 2, "F12" is F1 plus 11.
    auto offset = [](Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); };
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return offset(Key::A, code[3] - 'A');
    if (auto n = numberAfter("Digit"); n && *n <= 9) return offset(Key::Digit0, *n);
    if (auto n = numberAfter("F"); n && *n >= 1 && *n <= 12) return offset(Key::F1, *n - 1);
    static constexpr std::array<std::pair<std::string_view, Key>, 17> named{{
        {"Escape", Key::Escape},
        {"BrowserBack", Key::Escape},
        {"Space", Key::Space},
        {"Enter", Key::Return},
        {"NumpadEnter", Key::Return},
        {"Tab", Key::Tab},
        {"Backspace", Key::Backspace},
        {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},
        {"ArrowUp", Key::Up},
        {"ArrowDown", Key::Down},
        {"ShiftLeft", Key::LeftShift},
        {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftCtrl},
        {"ControlRight", Key::RightCtrl},
        {"AltLeft", Key::LeftAlt},
        {"GoBack", Key::Escape},
    }};
    for (const auto& [name, key] : named)
        if (code == name) return key;
    // Codes without a match, such as "AltRight", make key() return false.
    return std::nullopt;
}

}  // namespace engine::web
