// What the script runner asks of the UI for `click` and `expect text`. The UI module implements it
// and registers it as a service: runtime.setService<ScriptUi>(...).
#pragma once

#include <optional>
#include <string>

#include "platform/core/math.h"

namespace engine {

class SceneObject;

class ScriptUi {
  public:
    virtual ~ScriptUi() = default;
    // Centre of the object's control in reference pixels (1280x720, origin bottom left); nullopt
    // when the object is not a clickable UI object.
    virtual std::optional<Vec2> clickPoint(SceneObject& object) = 0;
    // Whether the control takes clicks now (a button's interactable flag).
    virtual bool interactable(SceneObject& object) = 0;
    // The string the object's text shows; nullopt when it has no text.
    virtual std::optional<std::string> text(SceneObject& object) = 0;
    // Reference pixels to screen pixels, as the canvas scales itself; the default stretches each
    // axis. Override it when the canvas keeps its aspect, so that clicks land where drawn.
    virtual Vec2 referenceToScreen(Vec2 reference, Vec2 screenSize) {
        return reference * screenSize / Vec2{1280.0f, 720.0f};
    }
};

}  // namespace engine
