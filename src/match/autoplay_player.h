// Plays the player's paddle the way a person would: watches the ball (with a reaction delay),
// works out where it will come within reach, and moves the paddle there at a limited speed, the
// way a finger drags it. Serves by moving into the resting ball. It only ever moves the paddle.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class RigidBody;
}

class AutoplayPlayer : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> paddle;
    engine::Ref<engine::SceneObject> ball;
    // 0 (clumsy) .. 1 (sharp): sets the reaction delay, the top speed and how well it judges.
    float skill = 0.8f;
    // Seconds before the paddle reacts to what the ball does.
    float reactionDelay = -1.0f;  // < 0: from skill
    // World units per second the paddle can travel.
    float topSpeed = -1.0f;  // < 0: from skill
    // Where the paddle may be put (the drag's reach): depth range and half width.
    float nearZ = -5.2f;
    float farZ = -3.3f;
    float halfWidth = 3.0f;
    // Where it waits between shots.
    engine::Vec3 ready{0.0f, 0.0f, -4.3f};
    // What it knows of the table, to judge bounces.
    float tableTop = 1.0f;
    float tableHalfLength = 3.5f;
    float tableHalfWidth = 1.9f;
    float bounce = 0.6f;
    float ballRadius = 0.05f;
    // Seconds it waits with the ball resting before serving.
    float serveDelay = 0.6f;
    // World units per second it drives the paddle on through the ball at contact; < 0: as the
    // match needs (pro mode wants a moving paddle, the classic stroke does not). In pro mode the
    // drag points along the line to where it aims, and its speed varies around this from ball
    // to ball, which varies the pace and the depth.
    float push = -1.0f;
    // The still player: it serves, and otherwise leaves the paddle parked where it started, to
    // show what doing nothing earns.
    bool still = false;

    void onStart() override;
    void onUpdate() override;

    static void reflect(engine::TypeBuilder<AutoplayPlayer>& t);

  private:
    struct Seen {
        engine::Vec3 position{0.0f};
        engine::Vec3 velocity{0.0f};
        double time = 0.0;
    };
    static constexpr int kHistory = 64;

    // Records where the ball is now, for recall().
    void observe();
    Seen recall(double delay) const;
    // Serves, or parks the still player; true when that is all this frame does.
    bool betweenRallies(const Seen& seen, float paddleY);
    // Decides how a newly incoming ball is read and where it goes back.
    void readIncomingBall(float targetX);
    // Where and in how many seconds the paddle should meet the ball.
    bool predictIntercept(const Seen& seen, float paddleY, engine::Vec3& target, float& when) const;
    void followThrough(engine::Vec3 target, float when);
    void moveToward(engine::Vec3 target);

    std::array<Seen, kHistory> history_{};
    int head_ = 0;
    int count_ = 0;
    double restingSince_ = -1.0;
    float aimError_ = 0.0f;
    bool tracking_ = false;
    engine::Vec3 lastTarget_{0.0f};
    float lastWhen_ = 0.0f;
    float swing_ = 0.0f;
    float landX_ = 0.0f;        // pro: where across the far half it aims this ball
    float strokeSpeed_ = 0.0f;  // pro: how fast it drags through this ball
    int ballsThisRally_ = 0;
    bool hesitant_ = false;
    float judgeTimer_ = 0.0f;
    engine::Ref<engine::RigidBody> ballBody_;
    engine::Vec3 home_{0.0f};
};
