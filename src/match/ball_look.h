// Pro mode shows the ball's spin: dots on the ball that turn with its spin (faster to the eye
// than nothing, slower than the real thing, which would only flicker), and a faint trail behind
// it tinted by the kind of spin (topspin warm, backspin cool, sidespin green, none white). This
// object follows the ball; its children are the dots ("Mark*") and the trail ("Trail*").
// Nothing of it is drawn headless or in the classic match.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class BallLook : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> ball;
    // The shown turn rate against the real one.
    float turnShare = 0.12f;
    // Seconds between trail points.
    float trailStep = 0.012f;
    engine::Color flat{1.0f, 1.0f, 1.0f, 0.35f};
    engine::Color topspin{1.0f, 0.55f, 0.2f, 0.45f};
    engine::Color backspin{0.35f, 0.65f, 1.0f, 0.45f};
    engine::Color sidespin{0.45f, 1.0f, 0.45f, 0.45f};

    void onStart() override;
    void onLateUpdate() override;

    // The tint the trail has for this spin and flight.
    engine::Color tintFor(engine::Vec3 spin, engine::Vec3 velocity) const;

    static void reflect(engine::TypeBuilder<BallLook>& t);

  private:
    void showTrail(bool on);
    engine::SceneObject* mark_ = nullptr;
    std::vector<engine::SceneObject*> trail_;
    std::vector<engine::Vec3> points_;
    engine::Quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
    float sinceStep_ = 0.0f;
    bool trailShown_ = true;
};
