// The legacy rally's computer bat: follows the ball's x and height while it may move, tilts with
// its x, and returns every ball that meets it. It never serves.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/texture.h"

class AiBat : public engine::Component {
  public:
    float batSpeed = 8.0f;
    engine::Ref<engine::SceneObject> ball;
    float speed = 15.0f;
    static bool move;
    float hitDirection = 0.0f;
    engine::TextureRef particleTexture;
    engine::Ref<engine::SceneObject> p;
    engine::Vec3 firstPostion{0.0f};
    static int points;

    static constexpr float kFloor = 1.4f;
    static constexpr float kReach = 4.0f;
    static constexpr float kEdge = 1.7f;

    void onStart() override;
    void onUpdate() override;
    void onCollisionBegin(const engine::Collision& collision) override;

    void Reset();
    void HitDirection(float x);

    static void reflect(engine::TypeBuilder<AiBat>& t);
};
