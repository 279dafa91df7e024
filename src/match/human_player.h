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
    // Pro mode: the block of a paddle (nearly) held still. The paddle's motion is its lead over a
    // point trailing it at rate 5, in world units (about a fifth of its speed per second): below
    // kAimMotion it blocks; from there to kFullStrokeMotion the stroke's pace and depth grow;
    // beyond it the stroke is rushed, and from kRushedMotion on goes long or wide.
    static constexpr float kBlockDrive = 3.0f;
    static constexpr float kBlockLift = 0.6f;
    static constexpr float kAimMotion = 0.06f;
    static constexpr float kFullStrokeMotion = 0.4f;
    static constexpr float kRushedMotion = 0.7f;
    // The band a stroke plays in: pace along the table and depth past the net, from the slowest
    // aimed stroke to the full one, and how far from the middle line it may be aimed (a fair
    // margin inside the side lines).
    static constexpr float kPaceMin = 6.0f;
    static constexpr float kPaceMax = 12.0f;
    static constexpr float kDepthMin = 1.0f;
    static constexpr float kDepthMax = 2.9f;
    static constexpr float kSideMargin = 0.3f;
    // What a full brush gives: the share of full spin across the ball (up/down) and sideways.
    static constexpr float kSideSpinShare = 0.6f;
    // A serve's pace band (its depth and aim follow the stroke's rules).
    static constexpr float kServePaceMin = 7.0f;
    static constexpr float kServePaceMax = 10.0f;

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
    // Pro mode: 0 (held still) .. 1 (a full stroke), what the next stroke would get.
    float strokePower() const;
    // Pro mode: the paddle's recent motion in the table's plane (x, z), world units of lead.
    engine::Vec3 strokeMotion() const;

    // What a pro stroke makes of a paddle motion: where it lands (x, z on the far half), at what
    // pace, with what spin; `rushed` 0 .. 2 (how far past the full stroke), for the error.
    struct ProShot {
        bool block = true;
        float x = 0.0f, z = 0.0f, pace = 0.0f, rushed = 0.0f;
        engine::Vec3 spin{0.0f};
    };
    static ProShot proShot(engine::Vec3 motion, engine::Vec3 ballAt, float halfWidth);

    static void reflect(engine::TypeBuilder<Human_Player>& t);

  private:
    void stroke(engine::SceneObject& ball, bool viaTrigger);
    void proStroke(engine::SceneObject& ball, engine::RigidBody& rb);
    // Pro mode: a serve aimed and spun by the drag into the resting ball; false when the drag
    // only blocks, which leaves the plain serve.
    bool proServe(engine::SceneObject& ball);
    void readTableOnce(engine::SceneObject& ball);
    int strokes_ = 0;
    int serves_ = 0;
    engine::Vec3 trail_{0.0f};  // pro: trails the paddle at rate 5, whatever canMoveWithMouse
    pro_play::Table table_;
    bool tableRead_ = false;
};
