// A control that runs its bindings when clicked: pressed and released over it, by mouse, touch or
// a script's `click PATH`. Tints the Image on its object (or its own rounded box when it has none)
// by state.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_binding.h"

namespace engine {

class Button : public Component {
  public:
    // False: greyed out (disabledColor); it still blocks clicks beneath but runs nothing.
    bool interactable = true;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The pointer is over it and not pressed (mouse only; a finger has no hover).
    Color highlightedColor{0.95f, 0.95f, 0.95f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Fill and corner radius (reference pixels) of the box drawn when the object has no Image.
    Color color{0.18f, 0.50f, 0.93f, 1.0f};
    float cornerRadius = 12.0f;
    // Run in order on each click.
    std::vector<UiBinding> onClick;

    // Runs the click bindings now, as a click would (also when not interactable: callers check).
    void click();

    static void reflect(TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable);
        t.field("normalColor", &Button::normalColor);
        t.field("highlightedColor", &Button::highlightedColor);
        t.field("pressedColor", &Button::pressedColor);
        t.field("disabledColor", &Button::disabledColor);
        t.field("color", &Button::color);
        t.field("cornerRadius", &Button::cornerRadius);
        t.field("onClick", &Button::onClick);
        t.op("Click", &Button::click);
    }
};

}  // namespace engine
