// The legacy rally's camera: slides sideways after the player's bat, and holds the two scores as
// text (shown by the optional labels).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

class CameraFollow : public engine::Component {
  public:
    float speed = 3.0f;
    engine::Ref<engine::SceneObject> bat;
    static std::string userPoints;
    static std::string aiPoints;
    // Where the scores are shown; either may be left unset.
    engine::Ref<engine::Text> userLabel;
    engine::Ref<engine::Text> aiLabel;

    static constexpr float kWindow = 3.0f;

    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;

    static void reflect(engine::TypeBuilder<CameraFollow>& t);
};
