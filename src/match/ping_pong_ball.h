// The ball: launched by a serve, kept below its height ceiling, and one of the two referees of a
// rally (the fourth counted contact since the last stroke ends it). Its reset picks the next
// server. It also keeps whether the rally under way has had its point, so that the two referees
// award one point per rally between them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class RigidBody;
}
class Human_Player;
class AI_Player;
class LevelEvents;

class PingPong_Ball : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> soundTable;
    engine::Ref<engine::AudioSource> soundRacket;
    int factor = 0;
    bool reset = false;
    engine::Ref<Human_Player> userBatScript;
    engine::Ref<AI_Player> aiBatScript;
    std::string batStatus;  // "ubat" / "abat": who struck last
    engine::Vec3 firstpostion{0.0f};
    engine::Vec3 secondPosition{0.0f};
    engine::Ref<engine::SceneObject> UserbatTransform;
    engine::Ref<engine::SceneObject> AibatTransform;
    int groundCount = 0;
    bool ai_serve = false;
    engine::Ref<LevelEvents> manager_script;
    // Pro mode (GameManager::pro, read at start): a ball that reaches the floor or the
    // surroundings (a "Wall") has ended its rally at once, as in real play, instead of after its
    // fourth contact; a ball rolling on the floor cannot then leave the rally undecided.
    bool pro = false;

    static constexpr float kCeiling = 2.2f;

    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;
    void onCollisionBegin(const engine::Collision& collision) override;

    // Launches the ball from the serving paddle whose transform is `t`.
    void Serve(engine::Transform* t);
    // Ends the rally and sets up the next serve.
    void Reset();
    void PlaySoundTable();
    void PlaySoundRacket();

    // Read-only views of the private state, for the harness and tests.
    bool inServePhase() const { return firstServe; }
    const std::optional<std::string>& lastTableSide() const { return tableSideName; }
    // Rallies ended by Reset() since the scene started; also the number of the rally under way.
    int resets() const { return resets_; }
    // A point may still be awarded: a rally is under way (served since the last reset, or the
    // scene's first) and nobody has scored in it yet.
    bool rallyOpen() const { return !decided_ && !waiting_; }
    // Claims the rally's one point for the caller's referee; false when the rally is not open.
    bool decideRally();

    static void reflect(engine::TypeBuilder<PingPong_Ball>& t);

  private:
    engine::RigidBody* body() const;
    void keepBelowCeiling();

    float speed = 12.0f;
    bool firstServe = false;
    std::optional<std::string> tableSideName;
    int resets_ = 0;
    bool decided_ = false;  // this rally's point has been awarded; cleared by the next reset
    bool waiting_ = false;  // reset and not served since: no rally to score in
    // The counted contacts since the last stroke, in order ('U', 'A' the halves, 'W' a wall):
    // what the point's call says happened.
    std::array<char, 4> contacts_{};
    void callPoint(int contacts, bool userSide) const;
};
