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

    // Pro mode: the ball's spin, radians per second about world axes (pro_play's rules: a lift
    // each physics step, a kick or check on the table). Set by a stroke; a reset clears it.
    engine::Vec3 spin{0.0f};

    static constexpr float kCeiling = 2.2f;
    // A ball lying still in an open rally, away from both serve spots, for this long (game time)
    // ends the rally as its fourth contact would: under or beside the table nothing else would.
    static constexpr float kRestDecidesSeconds = 2.0f;
    // Still: it moved less than this in a frame. Away: this far from a serve spot.
    static constexpr float kRestMetresPerFrame = 0.0005f;
    static constexpr float kServeSpotMetres = 0.3f;

    void onStart() override;
    void onDestroy() override;
    void onUpdate() override;
    void onLateUpdate() override;
    void onCollisionBegin(const engine::Collision& collision) override;

    // Launches the ball from the serving paddle whose transform is `t`.
    void Serve(engine::Transform* t);
    // Pro mode: a serve launched at `velocity` with `spin`, as placed by the server's drag.
    void ServeWith(engine::Vec3 velocity, engine::Vec3 spin);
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
    // Pro: the spin's lift for the physics step about to run, and the spin's wearing off.
    void spinStep(float dt);
    int spinHook_ = 0;
    // The fourth contact's ruling: the point against the side whose half was touched last (none
    // before a stroke, none when the net has charged the rally already), then the next serve.
    // `atRest`: the ball lay still; with no half touched the point goes against the last hitter.
    // `contacts`: how many of contacts_ the point's call may read.
    void endAsFourthContact(bool atRest, int contacts);
    // Ends the rally of a ball that has lain still for kRestDecidesSeconds (classic mode).
    void watchForRest();

    float speed = 12.0f;
    bool firstServe = false;
    std::optional<std::string> tableSideName;
    int resets_ = 0;
    bool decided_ = false;  // this rally's point has been awarded; cleared by the next reset
    bool waiting_ = false;  // reset and not served since: no rally to score in
    std::optional<engine::Vec3> lastPlace_;
    float restingFor_ = 0.0f;
    // The counted contacts since the last stroke, in order ('U', 'A' the halves, 'W' a wall):
    // what the point's call says happened.
    std::array<char, 4> contacts_{};
    void callPoint(int contacts, bool userSide) const;
};
