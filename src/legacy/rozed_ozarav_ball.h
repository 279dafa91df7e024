// The legacy rally's ball: launched by the player's serve, and the rally's referee: the second
// contact with a "Wall" ends the rally and charges the side of the last bounce.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class RigidBody;
}
class UserBat;
class AiBat;

class RozedOzaravBall : public engine::Component {
  public:
    engine::Ref<UserBat> userBatScript;
    engine::Ref<AiBat> aiBatScript;
    std::string batStatus;  // "ubat" / "abat": who struck last; kept across resets
    float speed = 12.0f;
    engine::Vec3 firstpostion{0.0f};
    bool firstServe = false;
    engine::Ref<engine::SceneObject> batTransform;  // the bat that served last
    int groundCount = 0;
    std::string tableSideName;  // kept across resets

    void onStart() override;
    void onCollisionBegin(const engine::Collision& collision) override;

    // Back to the serving spot, gravity off, both bats re-armed.
    void Reset();
    // Launches the ball along its own axes; `t` is the serving bat.
    void Serve(engine::Transform* t);

    // Resets since the scene started: the net's routine checks it to leave a newer rally alone.
    int resets() const { return resets_; }

    static void reflect(engine::TypeBuilder<RozedOzaravBall>& t);

  private:
    engine::RigidBody* body() const;
    int resets_ = 0;
};

// Scores one point for the player (true) or the computer and mirrors it in the camera's texts.
void legacyScore(bool player, engine::Runtime& runtime);
// With TT_LEGACY_TRACE set, prints an event of the rally with its time and place.
void legacyTrace(engine::Runtime& runtime, const char* event, engine::Vec3 where);
