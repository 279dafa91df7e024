// The computer's paddle: slides toward the ball at a rate the difficulty sets, returns it when it
// touches, serves two seconds after a rally restarts with it to serve. Keeps the computer's score.
// Its class owns the turn flag `move` that both paddles share.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

class GameController;

class AI_Player : public engine::Component {
  public:
    bool pro_mode = false;
    engine::Ref<GameController> gc_;
    float batSpeed = 8.0f;
    engine::Ref<engine::SceneObject> ball;
    float speed = 15.0f;
    // True while the ball is the computer's to play; one flag for the whole process.
    static bool move;
    float hitDirection = 0.0f;
    engine::Vec3 firstPostion{0.0f};
    int points = 0;
    engine::Ref<engine::Text> show_points;
    bool firstServe = false;

    static constexpr float kFloor = 1.4f;
    static constexpr float kReach = 4.0f;
    static constexpr float kEdge = 1.7f;

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onCollisionBegin(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

    void AddPoint();
    void Reset();
    void AIServe();
    void StartMove();
    void HitDirection(float x);
    void SetDifficulity();

    int strokes() const { return strokes_; }
    int serves() const { return serves_; }

    static void reflect(engine::TypeBuilder<AI_Player>& t);

  private:
    int strokes_ = 0;
    int serves_ = 0;
};
