// The browser's pointer, touch and key events turned into the input feed, the way the desktop's
// device source does it: the left mouse button or the first finger down is the primary pointer (a
// second finger is ignored), positions become canvas pixels with the origin at the bottom left,
// Escape is the back key, and a hidden or unfocused page releases everything held.
// Plain C++ (no browser calls), so that the rules are tested natively.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/input/key.h"

namespace engine::web {

struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Move;
    bool touch = false;
    int id = 0;      // the finger's identifier; the mouse button for mouse events (0: left)
    Vec2 css{0.0f};  // position on the canvas in CSS pixels, origin top left
};

class InputTranslator {
  public:
    // The canvas's size in CSS pixels and its drawing buffer in device pixels.
    void setSizes(Vec2 cssSize, Vec2 pixelSize);
    void pointer(const PointerEvent& event, Input& feed);
    // `code` is the KeyboardEvent's code ("KeyA", "Escape"); repeats are ignored. False when the
    // game names no such key (the browser keeps it).
    bool key(std::string_view code, bool down, bool repeat, Input& feed);
    // The page was hidden or lost focus (false), or came back (true).
    void focus(bool focused, Input& feed);

    Vec2 toPixels(Vec2 css) const;
    bool pointerHeld() const { return mouseHeld_ || finger_.has_value(); }

    static std::optional<Key> mapKey(std::string_view code);

  private:
    Vec2 cssSize_{1280.0f, 720.0f};
    Vec2 pixelSize_{1280.0f, 720.0f};
    std::optional<int> finger_;
    bool mouseHeld_ = false;
};

}  // namespace engine::web
