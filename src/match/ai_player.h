// The computer's paddle: slides toward the ball at a rate the difficulty sets, returns it when it
// touches, serves two seconds after a rally restarts with it to serve. Keeps the computer's score.
// Its class owns the turn flag `move` that both paddles share.
#pragma once

#include "match/pro_play.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

namespace engine {
class RigidBody;
}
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
    // Pro mode (GameManager::pro, read at start): the paddle moves at a top speed toward where it
    // reads the ball will reach it, after a reaction time, and places each return away from the
    // player's paddle with a pace and depth of its own. `pro_mode` above is the hard difficulty's
    // aiming rule and has no part in it.
    bool pro = false;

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

    // What the computer is able to do in pro mode, by difficulty.
    struct ProSkill {
        float reaction;          // seconds from the player's stroke before the paddle moves
        float topSpeed;          // world units per second the paddle moves, sideways and up
        float readError;         // how far off (world units) its first read of the ball may be
        float paceMin, paceMax;  // speed along the table of its returns, units per second
        float wide;              // how far from the middle line its returns land, at most
        float deepMin, deepMax;  // how far from the net they land
        float aimError;          // how far off its mark a return may land, at most
        // Spin: the chance that a return is spun at all, and how much of a full brush; whether
        // it answers the player's spin with the opposite one; how far a heavy incoming spin (a
        // full one) may throw its aim off, and how far a hard incoming shot (pace 12) may.
        float spinChance, spinAmount;
        bool answersSpin;
        float spinMisread;
        float hardError;
    };
    static const ProSkill& proSkill(int difficulty);

    static void reflect(engine::TypeBuilder<AI_Player>& t);

  private:
    void proStart();
    // Pro-mode movement; false when the ball is not in play (it rests at a serve spot), which
    // leaves the classic approach to serve.
    bool proTrack();
    void proReturn(engine::RigidBody& rb);
    engine::RigidBody* ballBody() const;

    int strokes_ = 0;
    int serves_ = 0;
    pro_play::Table table_;
    int proLevel_ = 0;       // the difficulty at start, for proSkill()
    bool turnSeen_ = false;  // pro: this turn's ball has been read once
    float turnTime_ = 0.0f;  // pro: seconds since the turn began
    engine::Vec3 readError_{0.0f};
    engine::Vec3 incomingSpin_{0.0f};  // pro: the spin of the ball as it reached the paddle
    float incomingPace_ = 0.0f;
};
