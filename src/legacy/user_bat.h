// The legacy rally's player bat: serves the resting ball through its trigger and, once the serve
// is in, returns the ball with a drive, a swing-dependent sideways push and a height-dependent
// lift.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/texture.h"

class AiBat;

class UserBat : public engine::Component {
  public:
    engine::Vec3 lp{0.0f};  // the bat's position at the ball's last bounce on the player's half
    engine::Ref<AiBat> aiBat;
    engine::TextureRef particleTexture;
    engine::Ref<engine::SceneObject> p;  // the hit-effect object
    bool firstServe = false;
    static int points;

    static constexpr float kDrive = 15.0f;
    static constexpr float kSwingLimit = 1.1f;
    static constexpr float kSideFactor = 2.0f;
    static constexpr float kHighBall = 1.68f;

    void onCreate() override;
    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionBegin(const engine::Collision& collision) override;

    void RegisterSpin();
    void Reset();

    static void reflect(engine::TypeBuilder<UserBat>& t);
};
