// The player's paddle: serves the resting ball through its trigger and returns the ball with a
// drive, a swing-dependent sideways push and a height-dependent lift. Keeps the player's score.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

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

    static constexpr float kDrive = 15.0f;
    static constexpr float kSwingLimit = 1.1f;
    static constexpr float kSideFactor = 7.0f;
    static constexpr float kLowBall = 1.68f;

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

    static void reflect(engine::TypeBuilder<Human_Player>& t);

  private:
    void stroke(engine::SceneObject& ball, bool viaTrigger);
    int strokes_ = 0;
    int serves_ = 0;
};
