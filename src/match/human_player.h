// The player's paddle: serves the resting ball through its trigger and returns the ball with a
// drive, a swing-dependent sideways push and a height-dependent lift. Keeps the player's score.
#pragma once

#include "match/pro_play.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

namespace engine {
class RigidBody;
}
class GameController;
class AI_Player;

class Human_Player : public engine::Component {
  public:
    engine::Ref<GameController> gc_;
    engine::Vec3 lp{0.0f};
    engine::Ref<AI_Player> aiBat;
    bool firstServe = false;
    int points = 0;
    engine::Ref<engine::Text> show_points;
    bool canMoveWithMouse = false;
    // Pro mode (GameManager::pro, read at start): a stroke's drive and lift grow with how fast
    // the paddle is moving, so a paddle held still only blocks the ball short, and a full stroke
    // lifts the ball over the net from whatever height it is met at.
    bool pro = false;

    static constexpr float kDrive = 15.0f;
    static constexpr float kSwingLimit = 1.1f;
    static constexpr float kSideFactor = 7.0f;
    static constexpr float kLowBall = 1.68f;
    // Pro mode: the block of a still paddle, and the paddle movement (its lead over a point
    // trailing it at rate 5, in world units) that gives the full stroke.
    static constexpr float kBlockDrive = 3.0f;
    static constexpr float kBlockLift = 0.6f;
    static constexpr float kFullStrokeMotion = 0.15f;
    // How far above the net's clearance a full stroke passes, and the largest lift it may take.
    static constexpr float kNetRoom = 0.12f;
    static constexpr float kMaxLift = 4.0f;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onCollisionBegin(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

    void AddPoint();
    void Reset();
    void RegisterSpin() {}

    // Strokes made since the scene started (for the harness).
    int strokes() const { return strokes_; }
    int serves() const { return serves_; }
    // Pro mode: 0 (held still) .. 1 (moving briskly), what the next stroke would get.
    float strokePower() const;

    static void reflect(engine::TypeBuilder<Human_Player>& t);

  private:
    void stroke(engine::SceneObject& ball, bool viaTrigger);
    float proStrokeLift(engine::SceneObject& ball, engine::RigidBody& rb);
    int strokes_ = 0;
    int serves_ = 0;
    engine::Vec3 trail_{0.0f};  // pro: trails the paddle at rate 5, whatever canMoveWithMouse
    pro_play::Table table_;
    bool tableRead_ = false;
};
