// The player's input turned into the paddle's position (a finger or mouse drag, or the pointer's
// movement) and into the strokes of the animated player figure.
#pragma once

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/physics/collision.h"
#include "platform/physics/ray.h"

namespace engine {
class Animator;
class Camera;
class RigidBody;
}  // namespace engine
class GameController;

// The paddle follows the held pointer: one pick ray gives its depth, a second, against a surface
// moved to that depth, its sideways place. Its height never changes.
class TouchDragPaddle : public engine::Component {
  public:
    engine::Ref<GameController> gc_;
    engine::Ref<engine::SceneObject> x_pos_collider;
    float offsetz = 0.0f;
    engine::Ref<engine::SceneObject> paddle;
    int mask_z = 0;  // layer mask, 32 bits
    int mask_x = 0;
    // Also follows a pointer that moves unpressed (a mouse over a scene that hides the cursor),
    // once it has moved at all: before that its place is not the player's.
    bool followWithoutPress = false;
    engine::Ray ray_z, ray_x;
    engine::RaycastHit ray_castz, ray_castx;

    static constexpr float kPickDistance = 100.0f;

    void onUpdate() override;
    static void reflect(engine::TypeBuilder<TouchDragPaddle>& t);

  private:
    engine::Vec2 onScreen(const engine::Camera& camera, engine::Vec2 pointer) const;
    std::optional<engine::Vec2> firstPointer_;  // where the pointer was first seen
    bool pointerMoved_ = false;
};

// The paddle is pushed by the pointer's movement, along its own axes.
class User_Bat : public engine::Component {
  public:
    engine::Ref<engine::RigidBody> rigidbody;
    float xScale = 0.1f;
    float yScale = 0.1f;

    void onStart() override;
    void onUpdate() override;
    static void reflect(engine::TypeBuilder<User_Bat>& t);
};

// A, B, C and D start the figure's four strokes, each raised for a fixed time.
class PlayerControllertest : public engine::Component {
  public:
    engine::Ref<engine::Animator> myAnim;
    float currentTime = 0.0f;
    float targetTime = 0.0f;
    std::string targetParameter;
    bool startTimer = false;

    static constexpr float kStrokeSeconds = 0.6f;

    void onStart() override;
    void onUpdate() override;
    void SetAnimation(float tarTIme, const std::string& parameter);
    static void reflect(engine::TypeBuilder<PlayerControllertest>& t);
};
