// Plays whole matches headless and keeps the figures of how they went: who won, points, rallies,
// serves and strokes that landed in, net faults, stuck rallies. It watches the match components
// and the ball's contacts; it never plays. After each decided match it lets the level show its
// outcome (sound, reward, unlock, panel) and then reloads "GamePlay" as a retry does.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"

class PingPong_Ball;
class Human_Player;
class AI_Player;
class Table_Net;
class GameController;
class LevelManager;

namespace app {

struct ShotTally {
    int total = 0;
    int in = 0;
};

// How a set of values spreads: standard deviation and the 5 % and 95 % points.
struct Spread {
    double sd = 0.0;
    double p5 = 0.0;
    double p95 = 0.0;
};

struct MatchReport {
    int matches = 0;
    int difficulty = 0;
    std::uint64_t seed = 0;
    bool pro = false;
    bool stillPlayer = false;  // the autoplay player only served
    int playerWins = 0;
    int computerWins = 0;
    int unfinished = 0;
    int playerPoints = 0;
    int computerPoints = 0;
    int rallies = 0;
    int stuckRallies = 0;
    ShotTally playerServes, computerServes, playerStrokes, computerStrokes;
    int netFaults = 0;
    double rallyStrokesMean = 0.0;
    int rallyStrokesMax = 0;
    // From a rally's serve to its end (its point, a reset or a stuck rally being ended).
    double longestRallySeconds = 0.0;
    // Where the computer's returns first came down on the player's half (x across the table, z
    // along it): how many, and their spread.
    int computerLandings = 0;
    Spread landingX, landingZ;
    // The same for the player's strokes on the computer's half.
    int playerLandings = 0;
    Spread playerLandingX, playerLandingZ;
    // Strokes (serves included) by the spin they were given: flat, topspin, backspin, sidespin.
    struct SpinCount {
        int flat = 0, topspin = 0, backspin = 0, sidespin = 0;
    };
    SpinCount playerSpins, computerSpins;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    // How the level around each match ended: its outcome panel (complete includes the final one),
    // or none (an untimed level whose other objectives were not met; a timed one waits for its
    // countdown).
    int levelsComplete = 0;
    int levelsFailed = 0;
    int levelsUndecided = 0;
    // The saved state after the run.
    int coins = 0;
    int unlockedLevel = 0;

    std::string toJson() const;
    std::string summary() const;
};

class MatchHarness : public engine::FrameStage {
  public:
    // Plays `matches` matches. A rally is stuck, and is ended, when it is undecided after
    // `stuckSeconds` of game time or when the ball has lain still for `restSeconds` of game time
    // with no serve. When no match can go on (a scene without a ball, a ball no longer at a finite
    // place, a game paused for good) the run is ended with runtime.quit(1, why).
    MatchHarness(int matches, int difficulty, std::uint64_t seed, float stuckSeconds = 30.0f,
                 float restSeconds = 5.0f);

    // What the report says of the play: pro mode, and whether the player stood still.
    void setPlay(bool pro, bool stillPlayer);

    void sceneLoaded(engine::Runtime& runtime) override;
    void draw(engine::Runtime& runtime) override;  // runs after every frame, window or not
    // Called by the ball's observer for every collision begin of the ball, at game time `now`.
    void contact(const engine::SceneObject& other, double now);

    bool done() const { return done_; }
    // Counts what is still under way as unfinished and fills the timing figures.
    MatchReport finish(engine::Runtime& runtime);

  private:
    enum class Side { Player, Computer };
    struct Shot {
        bool active = false;
        Side side = Side::Player;
        bool serve = false;
        bool ownBounceSeen = false;
    };
    void syncShots(double now);
    void newShot(Side side, bool serve, double now);
    void resolveShot(bool in);
    void endRally(double now);
    void matchDecided(engine::Runtime& runtime);
    void stuck(engine::Runtime& runtime, const char* why);
    // Ends the run: nothing more can be played.
    void fail(engine::Runtime& runtime, const std::string& why);
    // Whether the ball has lain still, with no serve, for the rest limit.
    bool restedTooLong(engine::Runtime& runtime);
    // After a decided match: true once the level's outcome is shown or has had time enough.
    bool outcomeSettled(engine::Runtime& runtime);

    int target_;
    float stuckSeconds_;
    float restSeconds_;
    MatchReport report_;
    bool done_ = false;
    bool failed_ = false;
    bool waitingForReload_ = false;
    bool awaitingOutcome_ = false;
    double outcomeDeadline_ = 0.0;
    bool trace_ = false;  // TT_TRACE set: contacts and positions on standard error
    std::chrono::steady_clock::time_point started_;

    engine::Ref<PingPong_Ball> ball_;
    engine::Ref<Human_Player> human_;
    engine::Ref<AI_Player> ai_;
    engine::Ref<Table_Net> net_;
    engine::Ref<GameController> gc_;
    engine::Ref<LevelManager> level_;

    int seenHumanServes_ = 0, seenHumanStrokes_ = 0, seenAiServes_ = 0, seenAiStrokes_ = 0;
    int seenResets_ = 0, seenFaults_ = 0;
    Shot shot_;
    bool rallyOpen_ = false;
    int rallyStrokes_ = 0;
    double rallyServed_ = 0.0;  // game time of the serve of the rally under way
    long long strokesInRallies_ = 0;
    std::vector<double> landingsX_, landingsZ_, playerLandingsX_, playerLandingsZ_;
    void countSpin(Side side);
    double rallyStart_ = 0.0;
    double restingFor_ = 0.0;  // game time the ball has lain still since its last serve or reset
    int restServes_ = 0;       // serves counted when that rest began
    std::optional<engine::Vec3> lastBall_;  // the ball's place after the last frame
    // Unscaled time when game time last moved on: a game paused for good plays no match.
    double lastAdvance_ = 0.0;
    double lastGameTime_ = -1.0;
};

}  // namespace app
