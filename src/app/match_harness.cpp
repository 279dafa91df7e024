#include "app/match_harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/environment.h"
#include "career/level_manager.h"
#include "match/ai_player.h"
#include "match/game_controller.h"
#include "match/human_player.h"
#include "match/ping_pong_ball.h"
#include "match/pro_play.h"
#include "match/table_net.h"
#include "platform/core/exit_status.h"
#include "platform/physics/physics.h"
#include "state/preferences.h"

namespace app {
namespace {

// Forwards the ball's contacts to the harness.
class BallObserver : public engine::Component {
  public:
    // Not owned. sceneLoaded sets it before attaching the observer, and contacts are dropped while
    // it is null.
    MatchHarness* harness = nullptr;
    void onCollisionBegin(const engine::Collision& c) override;
};

}  // namespace
}  // namespace app

#include "platform/physics/collision.h"

namespace app {
namespace {
// Passes on scaled game time, the same clock that draw uses, so rally lengths can mix moments from
// both.
void BallObserver::onCollisionBegin(const engine::Collision& c) {
    if (harness && c.object) harness->contact(*c.object, runtime().time().time);
}

nlohmann::json spins(const MatchReport::SpinCount& c) {
    return {{"flat", c.flat},
            {"topspin", c.topspin},
            {"backspin", c.backspin},
            {"sidespin", c.sidespin}};
}

nlohmann::json tally(const ShotTally& t) { return {{"total", t.total}, {"in", t.in}}; }
nlohmann::json spread(const Spread& s) { return {{"sd", s.sd}, {"p5", s.p5}, {"p95", s.p95}}; }

// Takes its own copy because the percentiles need sorted values. The deviation divides by n, not n
// - 1, so a single value gives 0. An empty set gives all zeros.
Spread spreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    double mean = 0.0;
    for (double v : values) mean += v;
    mean /= static_cast<double>(values.size());
    double square = 0.0;
    for (double v : values) square += (v - mean) * (v - mean);
    s.sd = std::sqrt(square / static_cast<double>(values.size()));
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const auto at = [&](double q) {
        // With 30 values, 0.05 * 30 = 1.5 rounds up to rank 2 and 0.95 * 30 = 28.5 to rank 29,
        // which are indices 1 and 28. With 10 values the two points are simply the smallest and
        // the largest. The clamp keeps the subtraction of 1 from wrapping below zero.
        const auto rank =
            static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
        return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
    };
    s.p5 = at(0.05);
    s.p95 = at(0.95);
    return s;
}

// A ball that moves less than this in a frame lies still.
constexpr float kStillMetres = 0.0005f;
// Unscaled seconds of a game time that does not move on before the run gives up on it.
constexpr double kPausedForGoodSeconds = 300.0;

bool finite(engine::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An empty Ref stands for a component the scene lacks, so callers test the Ref before they use it.
template <class T>
engine::Ref<T> refOf(engine::Runtime& rt) {
    T* c = rt.findComponent<T>();
    return c ? c->template refAs<T>() : engine::Ref<T>{};
}
}  // namespace

std::string MatchReport::toJson() const {
    nlohmann::json j = {
        {"matches", matches},
        {"difficulty", difficulty},
        {"seed", seed},
        {"pro", pro},
        {"player", stillPlayer ? "still" : "autoplay"},
        {"player_wins", playerWins},
        {"computer_wins", computerWins},
        {"unfinished", unfinished},
        {"points", {{"player", playerPoints}, {"computer", computerPoints}}},
        {"rallies", rallies},
        {"stuck_rallies", stuckRallies},
        {"serves", {{"player", tally(playerServes)}, {"computer", tally(computerServes)}}},
        {"strokes", {{"player", tally(playerStrokes)}, {"computer", tally(computerStrokes)}}},
        {"net_faults", netFaults},
        {"rally_strokes_mean", rallyStrokesMean},
        {"rally_strokes_max", rallyStrokesMax},
        {"longest_rally_seconds", longestRallySeconds},
        {"computer_landings",
         {{"count", computerLandings}, {"x", spread(landingX)}, {"z", spread(landingZ)}}},
        {"player_landings",
         {{"count", playerLandings}, {"x", spread(playerLandingX)}, {"z", spread(playerLandingZ)}}},
        {"spins", {{"player", spins(playerSpins)}, {"computer", spins(computerSpins)}}},
        {"game_seconds", gameSeconds},
        {"wall_seconds", wallSeconds},
        {"levels",
         {{"complete", levelsComplete}, {"failed", levelsFailed}, {"undecided", levelsUndecided}}},
        {"coins", coins},
        {"unlocked_level", unlockedLevel},
    };
    return j.dump(2);
}

std::string MatchReport::summary() const {
    auto pct = [](const ShotTally& t) { return t.total ? 100.0 * t.in / t.total : 0.0; };
    char line[768];
    std::snprintf(line, sizeof line,
                  "matches %d (difficulty %d%s%s, seed %llu): player %d, computer %d, unfinished "
                  "%d; points %d-%d; rallies %d (stuck %d), strokes/rally %.2f (max %d), longest "
                  "%.1f s; serves in %.1f%%/%.1f%%; strokes in %.1f%%/%.1f%%; net faults %d; "
                  "computer's returns land across sd %.2f (%.2f to %.2f), along sd %.2f (%.2f to "
                  "%.2f); levels %d won, %d lost, %d open; coins %d, unlocked %d; %.0f s of play "
                  "in %.2f s",
                  matches, difficulty, pro ? ", pro" : "", stillPlayer ? ", still player" : "",
                  static_cast<unsigned long long>(seed), playerWins, computerWins, unfinished,
                  playerPoints, computerPoints, rallies, stuckRallies, rallyStrokesMean,
                  rallyStrokesMax, longestRallySeconds, pct(playerServes), pct(computerServes),
                  pct(playerStrokes), pct(computerStrokes), netFaults, landingX.sd, landingX.p5,
                  landingX.p95, landingZ.sd, landingZ.p5, landingZ.p95, levelsComplete,
                  levelsFailed, levelsUndecided, coins, unlockedLevel, gameSeconds, wallSeconds);
    std::string out = line;
    if (pro) {
        // Pro mode's shots: where the player's land, and the spins of both sides.
        auto count = [](const SpinCount& c) {
            char part[96];
            std::snprintf(part, sizeof part, "flat %d, top %d, back %d, side %d", c.flat, c.topspin,
                          c.backspin, c.sidespin);
            return std::string(part);
        };
        char more[256];
        std::snprintf(more, sizeof more,
                      "; player's strokes land across sd %.2f (%.2f to %.2f), along sd %.2f (%.2f "
                      "to %.2f)",
                      playerLandingX.sd, playerLandingX.p5, playerLandingX.p95, playerLandingZ.sd,
                      playerLandingZ.p5, playerLandingZ.p95);
        out += more;
        out += "; spins player " + count(playerSpins) + "; computer " + count(computerSpins);
    }
    return out;
}

MatchHarness::MatchHarness(int matches, int difficulty, std::uint64_t seed, float stuckSeconds,
                           float restSeconds)
    : target_(matches),
      stuckSeconds_(stuckSeconds),
      restSeconds_(restSeconds),
      trace_(environment("TRACE").has_value()),
      started_(std::chrono::steady_clock::now()) {
    report_.difficulty = difficulty;
    report_.seed = seed;
}

// Only labels the report; nothing in the harness behaves differently for it.
void MatchHarness::setPlay(bool pro, bool stillPlayer) {
    report_.pro = pro;
    report_.stillPlayer = stillPlayer;
}

// Drops everything tied to the previous scene and finds the new components. The report, the
// landings, the stroke sum and restServes_ are kept, since they count over the whole run.
void MatchHarness::sceneLoaded(engine::Runtime& rt) {
    waitingForReload_ = false;
    awaitingOutcome_ = false;
    ball_ = refOf<PingPong_Ball>(rt);
    human_ = refOf<Human_Player>(rt);
    ai_ = refOf<AI_Player>(rt);
    net_ = refOf<Table_Net>(rt);
    gc_ = refOf<GameController>(rt);
    level_ = refOf<LevelManager>(rt);
    rallyStart_ = rt.time().time;
    // Zero means that whatever the new components have already counted is taken in as new by the
    // next syncShots.
    seenHumanServes_ = seenHumanStrokes_ = seenAiServes_ = seenAiStrokes_ = 0;
    seenResets_ = seenFaults_ = 0;
    shot_ = {};
    rallyOpen_ = false;
    rallyStrokes_ = 0;
    restingFor_ = 0.0;
    // Without a previous place the first frame cannot count as still, so the new ball is not
    // measured against the old one.
    lastBall_.reset();
    if (!ball_) {
        fail(rt, "the scene \"" + rt.sceneName() +
                     "\" has no match to play (no ball); the matches are played in \"GamePlay\"");
        return;
    }
    // Each scene's ball needs its own observer, as the earlier one was attached to the earlier
    // ball.
    auto obs = std::make_shared<BallObserver>();
    obs->harness = this;
    ball_->object().attach(obs, typeid(BallObserver));
}

void MatchHarness::fail(engine::Runtime& rt, const std::string& why) {
    if (failed_) return;
    failed_ = true;
    rt.quit(engine::kExitError, "--matches: " + why);
}

void MatchHarness::newShot(Side side, bool serve, double now) {
    if (shot_.active) resolveShot(false);  // hit again before it landed anywhere that counts
    shot_ = {true, side, serve, false};
    ShotTally& t = serve ? (side == Side::Player ? report_.playerServes : report_.computerServes)
                         : (side == Side::Player ? report_.playerStrokes : report_.computerStrokes);
    t.total += 1;
    countSpin(side);
    if (serve) {
        if (rallyOpen_) endRally(now);
        rallyOpen_ = true;
        rallyStrokes_ = 0;
        rallyServed_ = now;
        report_.rallies += 1;
    } else {
        rallyStrokes_ += 1;
    }
}

void MatchHarness::countSpin(Side side) {
    MatchReport::SpinCount& c = side == Side::Player ? report_.playerSpins : report_.computerSpins;
    const engine::Vec3 spin = ball_ ? ball_->spin : engine::Vec3(0.0f);
    const auto* body = ball_ ? ball_->object().getComponent<engine::RigidBody>() : nullptr;
    const engine::Vec3 v = body ? body->velocity() : engine::Vec3(0.0f);
    // A fifth of a full brush or less is flat; otherwise the larger part names it.
    const float top = pro_play::topspinShare(spin, v);
    const float sideways = std::abs(spin.y) / pro_play::kSpinFull;
    if (std::max(std::abs(top), sideways) < 0.2f)
        ++c.flat;
    else if (sideways > std::abs(top))
        ++c.sidespin;
    else
        ++(top > 0.0f ? c.topspin : c.backspin);
}

// Gives the live shot its one verdict. Clearing active makes later calls do nothing until the next
// hit, so a second bounce cannot count the shot twice. A miss is not stored; it is total minus in.
void MatchHarness::resolveShot(bool in) {
    if (!shot_.active) return;
    if (in) {
        ShotTally& t =
            shot_.serve
                ? (shot_.side == Side::Player ? report_.playerServes : report_.computerServes)
                : (shot_.side == Side::Player ? report_.playerStrokes : report_.computerStrokes);
        t.in += 1;
    }
    shot_.active = false;
}

// Catches up with the players' running counters: with 2 strokes seen and strokes() at 3, one new
// shot is made. Calling it again without a new hit changes nothing.
void MatchHarness::syncShots(double now) {
    if (human_) {
        while (seenHumanServes_ < human_->serves())
            ++seenHumanServes_, newShot(Side::Player, true, now);
        while (seenHumanStrokes_ < human_->strokes())
            ++seenHumanStrokes_, newShot(Side::Player, false, now);
    }
    if (ai_) {
        while (seenAiServes_ < ai_->serves()) ++seenAiServes_, newShot(Side::Computer, true, now);
        while (seenAiStrokes_ < ai_->strokes())
            ++seenAiStrokes_, newShot(Side::Computer, false, now);
    }
}

void MatchHarness::contact(const engine::SceneObject& other, double now) {
    syncShots(now);
    if (trace_ && ball_) {
        const auto p = ball_->transform().position();
        std::fprintf(stderr,
                     "contact %-14s ball (%.2f %.2f %.2f) ground %d status %s hitDirection %.2f\n",
                     other.name().c_str(), p.x, p.y, p.z, ball_->groundCount,
                     ball_->batStatus.c_str(), ai_ ? ai_->hitDirection : 0.0f);
    }
    const bool user = other.name() == "UserSideTable";
    const bool aiSide = other.name() == "AiSideTable";
    if (!shot_.active || !(user || aiSide || other.tag() == "Wall")) return;
    const bool own = shot_.side == Side::Player ? user : aiSide;
    const bool opponent = shot_.side == Side::Player ? aiSide : user;
    // A serve first bounces on the server's own half; what counts is the contact after that.
    if (shot_.serve && own && !shot_.ownBounceSeen) {
        shot_.ownBounceSeen = true;
        return;
    }
    if (!shot_.serve && shot_.side == Side::Computer && user && ball_) {
        const engine::Vec3 at = ball_->transform().position();
        landingsX_.push_back(at.x);
        landingsZ_.push_back(at.z);
    }
    if (!shot_.serve && shot_.side == Side::Player && aiSide && ball_) {
        const engine::Vec3 at = ball_->transform().position();
        playerLandingsX_.push_back(at.x);
        playerLandingsZ_.push_back(at.z);
    }
    resolveShot(opponent);
}

// Closes the rally once, however many events end it: a reset followed by the match decision adds
// its strokes a single time. A rally served at 12.0 and ended at 15.5 lasts 3.5 s. The live shot
// is settled as a miss even when no rally is open.
void MatchHarness::endRally(double now) {
    resolveShot(false);
    if (!rallyOpen_) return;
    rallyOpen_ = false;
    report_.longestRallySeconds = std::max(report_.longestRallySeconds, now - rallyServed_);
    strokesInRallies_ += rallyStrokes_;
    report_.rallyStrokesMax = std::max(report_.rallyStrokesMax, rallyStrokes_);
}

// Books the result once: awaitingOutcome_ then keeps draw away from the game_over check. The
// points are read here, before the reload replaces the players.
void MatchHarness::matchDecided(engine::Runtime& rt) {
    endRally(rt.time().time);
    report_.matches += 1;
    if (human_) report_.playerPoints += human_->points;
    if (ai_) report_.computerPoints += ai_->points;
    const bool playerWon = gc_ ? gc_->win_ : false;
    (playerWon ? report_.playerWins : report_.computerWins) += 1;
    awaitingOutcome_ = true;
    // A level the match alone did not decide: a countdown still decides it (the clock runs on
    // behind the finished match); without one it would stay open for good.
    constexpr double kOutcomeSeconds = 3.0;
    outcomeDeadline_ = rt.time().time + kOutcomeSeconds;
    // With LevelTime at 20 the wait is 3 + 20 = 23 s of game time; a negative value adds nothing.
    if (level_ && level_->timed()) outcomeDeadline_ += std::max(0.0f, level_->LevelTime);
}

// Adds to exactly one level tally whenever it returns true, so the caller must stop asking after
// that. The panels are looked at before the deadline, so one that appears in the last frame still
// counts. Without a level only the deadline decides.
bool MatchHarness::outcomeSettled(engine::Runtime& rt) {
    auto shown = [](const engine::Ref<engine::SceneObject>& o) { return o && o->activeSelf(); };
    if (level_) {
        const Game_Dialogues& d = level_->Game_Elements;
        if (shown(d.LevelFailed)) {
            report_.levelsFailed += 1;
            return true;
        }
        if (shown(d.LevelComplete) || shown(d.FinalComplete)) {
            report_.levelsComplete += 1;
            return true;
        }
    }
    if (rt.time().time < outcomeDeadline_) return false;
    report_.levelsUndecided += 1;
    return true;
}

// Compares with the place stored by the previous call, so it has to run once per frame of play.
bool MatchHarness::restedTooLong(engine::Runtime& rt) {
    const engine::Vec3 at = ball_->transform().position();
    const int serves = report_.playerServes.total + report_.computerServes.total;
    // The limit is per frame: at 60 frames a second, 0.0005 m means anything slower than 0.03 m/s.
    const bool still = lastBall_ && glm::length(at - *lastBall_) < kStillMetres;
    lastBall_ = at;
    // A new serve restarts the rest even if the ball has not moved yet.
    if (!still || serves != restServes_) {
        restingFor_ = 0.0;
        restServes_ = serves;
        return false;
    }
    restingFor_ += rt.time().deltaTime;
    return restingFor_ > restSeconds_;
}

// Ends a rally that will not end by itself by resetting the ball. The trace comes first, while the
// ball still lies where it got stuck.
void MatchHarness::stuck(engine::Runtime& rt, const char* why) {
    report_.stuckRallies += 1;
    if (trace_) {
        const auto b = ball_->transform().position();
        std::fprintf(stderr,
                     "stuck (%s) at t %.1f: ball (%.2f %.2f %.2f) serve phase %d ground %d move %d "
                     "rally strokes %d\n",
                     why, rt.time().time, b.x, b.y, b.z, ball_->inServePhase() ? 1 : 0,
                     ball_->groundCount, AI_Player::move ? 1 : 0, rallyStrokes_);
    }
    rallyStart_ = rt.time().time;
    restingFor_ = 0.0;
    ball_->Reset();
    // Takes over the count after the harness's own reset, so that draw does not handle it as one
    // more.
    seenResets_ = ball_->resets();
    endRally(rt.time().time);
}

void MatchHarness::draw(engine::Runtime& rt) {
    if (done_ || failed_ || waitingForReload_) return;
    if (!ball_) return fail(rt, "the ball of the match is gone; no match can go on");
    // A NaN position fails every comparison, so the rest check could never recognise such a ball
    // as still.
    if (!finite(ball_->transform().position()))
        return fail(rt, "the ball is no longer at a finite place (game time " +
                            std::to_string(rt.time().time) + " s); no match can go on");
    // Comes before the outcome wait, so a pause during that wait is noticed too. Unscaled time is
    // the measure, as game time itself stands still.
    if (rt.time().time != lastGameTime_) {
        lastGameTime_ = rt.time().time;
        lastAdvance_ = rt.time().unscaledTime;
    } else if (rt.time().unscaledTime - lastAdvance_ > kPausedForGoodSeconds) {
        return fail(rt, "the game has stood paused for " +
                            std::to_string(static_cast<int>(kPausedForGoodSeconds)) +
                            " s; no match can go on");
    }
    // The wait for the panel returns before gameSeconds is added to, so only play is counted
    // there.
    if (awaitingOutcome_) {
        if (!outcomeSettled(rt)) return;
        awaitingOutcome_ = false;
        if (report_.matches >= target_) {
            done_ = true;
            return;
        }
        // Set before the load, so that sceneLoaded can clear it whenever it runs. Until then draw
        // leaves the old scene's components alone.
        waitingForReload_ = true;
        if (!rt.loadScene("GamePlay")) fail(rt, "cannot load \"GamePlay\" for the next match");
        return;
    }
    report_.gameSeconds += rt.time().deltaTime;
    // Hits of this frame must be registered before the faults and resets below close their shot or
    // rally.
    syncShots(rt.time().time);
    if (trace_ && rt.time().frameCount % 6 == 0) {
        const auto b = ball_->transform().position();
        const auto a = ai_ ? ai_->transform().position() : engine::Vec3(0.0f);
        const auto h = human_ ? human_->transform().position() : engine::Vec3(0.0f);
        std::fprintf(
            stderr,
            "t %.2f ball (%.2f %.2f %.2f) ai (%.2f %.2f %.2f) move %d human (%.2f %.2f %.2f)\n",
            rt.time().time, b.x, b.y, b.z, a.x, a.y, a.z, AI_Player::move ? 1 : 0, h.x, h.y, h.z);
    }
    if (net_ && net_->faults() > seenFaults_) {
        report_.netFaults += net_->faults() - seenFaults_;
        seenFaults_ = net_->faults();
        resolveShot(false);
    }
    // Several resets within one frame end the rally just once.
    if (ball_->resets() > seenResets_) {
        seenResets_ = ball_->resets();
        endRally(rt.time().time);
        rallyStart_ = rt.time().time;
        restingFor_ = 0.0;
    }
    // Checked ahead of the stuck tests, so a decided match is not also booked as a stuck rally.
    if (gc_ && gc_->game_over) return matchDecided(rt);
    if (restedTooLong(rt))
        stuck(rt, "at rest");
    else if (rt.time().time - rallyStart_ > stuckSeconds_)
        stuck(rt, "undecided");
}

MatchReport MatchHarness::finish(engine::Runtime&) {
    MatchReport r = report_;
    if (!done_) r.unfinished = std::max(0, target_ - r.matches);
    const int rallies = std::max(1, r.rallies);
    r.rallyStrokesMean =
        static_cast<double>(strokesInRallies_ + (rallyOpen_ ? rallyStrokes_ : 0)) / rallies;
    r.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    r.matches = target_;
    r.computerLandings = static_cast<int>(landingsX_.size());
    r.landingX = spreadOf(landingsX_);
    r.landingZ = spreadOf(landingsZ_);
    r.playerLandings = static_cast<int>(playerLandingsX_.size());
    r.playerLandingX = spreadOf(playerLandingsX_);
    r.playerLandingZ = spreadOf(playerLandingsZ_);
    r.coins = Preferences::Instance().Coins();
    r.unlockedLevel = Preferences::Instance().Level();
    return r;
}

}  // namespace app
