// A text on the canvas: the string (UTF-8, Chinese too), its size in reference pixels, colour and
// alignment, optionally wrapped at the rect's width. Centred vertically in its rect. Drawn by the
// UI renderer; headless runs keep the same state. `text` holds a catalogue key (the game's Chinese
// text): the player sees its translation in the current language, `shown()`.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };
template <>
struct EnumValues<TextAlign> {
    static constexpr TextAlign first = TextAlign::Left, last = TextAlign::Right;
};

class Text : public Component {
  public:
    std::string text;
    // Height of a line, reference pixels.
    float fontSize = 24.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    // Horizontal, inside the rect (0 left, 1 centre, 2 right in scene data).
    TextAlign alignment = TextAlign::Center;
    // Break lines at word (or, for Chinese, character) boundaries to fit the rect's width; else
    // a line runs past the rect's edges.
    bool wrap = false;

    // What the player sees: `text` in the current language (itself when no catalogue knows it).
    // Made again only when the text or the language changed, so a steady frame allocates nothing.
    const std::string& shown() const;

    // The renderer's last fit of the shown text into the rect (see UiRenderer): good while the
    // shown text, the size and the rect's size stay.
    struct Fit {
        unsigned shownVersion = ~0u;
        float size = 0.0f, width = 0.0f, height = 0.0f;
        float fitted = 0.0f;  // the size drawn at
    };
    mutable Fit fit;
    // Counts changes of the shown text.
    unsigned shownVersion() const {
        shown();
        return shownVersion_;
    }

    static void reflect(TypeBuilder<Text>& t) {
        t.field("text", &Text::text);
        t.field("fontSize", &Text::fontSize);
        t.field("color", &Text::color);
        t.field("alignment", &Text::alignment);
        t.field("wrap", &Text::wrap);
    }

  private:
    mutable std::string shownOf_;  // the text that shown_ was made from
    mutable std::string shown_;
    mutable unsigned shownGeneration_ = ~0u;
    mutable unsigned shownVersion_ = 0;
};

// Registers Canvas, UiRect, Image, Text, Button and Slider for scene files.
void registerUiComponents();

}  // namespace engine
