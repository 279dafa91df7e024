// A horizontal control for a value from 0 to 1: pressing or dragging on it sets the value from the
// pointer's position; the fill object's right anchor (and the handle's anchors) follow the value.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_binding.h"

namespace engine {

class Slider : public Component {
  public:
    // 0..1; values set from code outside that range are clamped when laid out.
    float value = 0.0f;
    bool interactable = true;
    // An object with a UiRect whose anchorMax.x is set to the value (its Image draws the fill);
    // null: the slider draws its own fill in fillColor.
    Ref<SceneObject> fill;
    // An object with a UiRect whose anchors' x are set to the value (a knob); null: none drawn
    // unless there is no fill object either.
    Ref<SceneObject> handle;
    // Track (when the object has no Image) and default fill colours.
    Color trackColor{0.20f, 0.22f, 0.26f, 1.0f};
    Color fillColor{0.18f, 0.50f, 0.93f, 1.0f};
    // Run whenever the pointer changes the value; a binding without a constant argument gets the
    // new value as a number.
    std::vector<UiBinding> onValueChanged;

    // Sets the value (clamped) and runs the change bindings when it differs.
    void setValue(float v);
    float getValue() const { return value; }

    static void reflect(TypeBuilder<Slider>& t) {
        t.field("value", &Slider::value);
        t.field("interactable", &Slider::interactable);
        t.field("fill", &Slider::fill);
        t.field("handle", &Slider::handle);
        t.field("trackColor", &Slider::trackColor);
        t.field("fillColor", &Slider::fillColor);
        t.field("onValueChanged", &Slider::onValueChanged);
        t.op("SetValue", &Slider::setValue);
    }
};

}  // namespace engine
