// A text on the canvas: the string, its size, colour and alignment. Drawn by the UI renderer;
// headless runs keep the same state.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class Text : public Component {
public:
    std::string text;
    float fontSize = 24.0f;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    TextAlign alignment = TextAlign::Center;

    static void reflect(TypeBuilder<Text>& t) {
        t.field("text", &Text::text);
        t.field("fontSize", &Text::fontSize);
        t.field("color", &Text::color);
        t.field("alignment", &Text::alignment);
    }
};

void registerUiComponents();

}  // namespace engine
