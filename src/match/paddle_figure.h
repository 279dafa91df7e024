// The figure of a player standing behind a paddle: it follows the paddle about its end of the table
// but never steps past the table's end, and its racket arm reaches to the paddle's handle whatever
// the paddle's depth or the stroke being played. A figure given the ball plays a stroke of its own
// each time the ball leaves its paddle (the computer's, which has no keys).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

class PaddleFigure : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> paddle;
    // The table top: its drawn box gives the end the figure stays behind.
    engine::Ref<engine::SceneObject> table;
    // Optional: with it the figure strokes when the ball leaves the paddle.
    engine::Ref<engine::SceneObject> ball;
    // Where the figure's feet stand from the paddle, in the figure's own axes (x to its right, z to
    // the front), the height taken from `ground`.
    engine::Vec3 offset{-0.85f, 0.0f, -0.55f};
    float ground = 0.0f;
    // Least distance from the feet to the table's end: half the figure's depth and a gap.
    float clearance = 0.35f;
    // Child path of the racket arm's shoulder; its children "Sleeve" (a box along the arm) and
    // "Hand" are stretched and placed so the hand is at `grip`.
    std::string arm = "Torso/ArmR";
    // The point held, in the paddle's own space: the top of its handle.
    engine::Vec3 grip{0.0f, -0.3f, 0.0f};
    // Shoulder to hand without stretching; a paddle farther away leans the body toward it, up
    // to `maxLean` degrees.
    float armReach = 0.85f;
    float maxLean = 30.0f;
    static constexpr float kLeanPerUnit = 40.0f;  // degrees per world unit beyond the reach
    // A ball moving off the paddle within this distance of it counts as the paddle's stroke.
    float strokeReach = 1.5f;
    float highBall = 1.75f;  // above this height the stroke is a high one
    float strokeSeconds = 0.6f;

    // The feet's place for a paddle at `paddlePosition` facing `facing` (horizontal, unit), kept
    // behind the end of a table spanning [tableMinZ, tableMaxZ] in world z on the paddle's side.
    static engine::Vec3 standingPlace(engine::Vec3 paddlePosition, engine::Vec3 facing,
                                      engine::Vec3 offset, float ground, float clearance,
                                      float tableMinZ, float tableMaxZ);

    // Where the hand is aimed, in world space (the paddle's grip).
    engine::Vec3 gripPoint() const;
    // The stroke being played, "" when none.
    const std::string& stroke() const;

    void onStart() override;
    void onLateUpdate() override;
    static void reflect(engine::TypeBuilder<PaddleFigure>& t);

  private:
    void place();
    void lean(engine::Vec3 held);
    void followBall(engine::Vec3 facing, const engine::Transform& paddleTransform);

    engine::Ref<engine::Animator> animator_;
    engine::Transform* arm_ = nullptr;
    engine::Transform* sleeve_ = nullptr;
    engine::Transform* hand_ = nullptr;
    engine::Quat leaned_{0.0f, 0.0f, 0.0f, 0.0f};  // the body's turn as lean() left it
    engine::Quat unleaned_{1.0f, 0.0f, 0.0f, 0.0f};
    float lastBallAway_ = 0.0f;  // the ball's speed away from the figure at the last frame
    int stroke_ = -1;            // index of the running stroke's parameter
    float strokeTime_ = 0.0f;
};
