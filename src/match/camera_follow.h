// The match camera: slides sideways after a paddle, never changing height, depth or orientation;
// R restarts in the legacy rally scene. Holds the two shared score texts the net referee updates.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class Camera_Follow : public engine::Component {
  public:
    float speed = 3.0f;
    engine::Ref<engine::SceneObject> bat;
    static std::string userPoints;
    static std::string aiPoints;

    static constexpr float kWindow = 3.0f;

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::TypeBuilder<Camera_Follow>& t);
};
