// The match camera: slides sideways after a paddle, never changing height, depth or orientation;
// R asks (over a running match) and then restarts in the legacy rally scene. Holds the two shared
// score texts the net referee updates.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class Camera_Follow : public engine::Component {
  public:
    float speed = 3.0f;
    engine::Ref<engine::SceneObject> bat;
    // The question R puts before leaving the match; without it R leaves at once.
    engine::Ref<engine::SceneObject> rallyDialog;
    // The scene R leads to (the scene data names it; empty: R does nothing).
    std::string rallyScene;
    static std::string userPoints;
    static std::string aiPoints;

    static constexpr float kWindow = 3.0f;

    void onStart() override;
    void onUpdate() override;
    // The question's answers: 是 goes to the rally scene, 否 lets the match go on as it was.
    void LeaveForRally();
    void StayInMatch();

    static void reflect(engine::TypeBuilder<Camera_Follow>& t);

  private:
    float timeScaleAsked_ = 1.0f;  // the match's time scale when R was pressed
};
