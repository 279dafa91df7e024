// Whole matches of the shipped "GamePlay" scene, headless with real physics and the autoplay player
// at the near paddle: every rally that a stroke has decided scores exactly one point, the side that
// serves follows the score (two serves each, the player first), and no rally stalls, however the
// net and the bounce rule meet; the same in pro mode. The still player serves and stays parked.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "career/level_manager.h"
#include "match/ai_player.h"
#include "match/autoplay_player.h"
#include "match/game_controller.h"
#include "match/human_player.h"
#include "match/ping_pong_ball.h"
#include "match/register.h"
#include "match/table_net.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_switch.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_world.h"
#include "platform/ui/text.h"
#include "shipped_match.h"
#include "state/game_manager.h"
#include "support/temp_preferences.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kLongestRally = 30.0;  // game seconds from a reset to the next
constexpr double kLongestMatch = 900.0;
constexpr int kMatches = 12;
// The scene's net trigger is 0.2 high about y = 1.1. A little taller, it catches about twice as
// many strokes, and a ball knocked back from it still often lands its fourth contact within the
// net's one-second wait.
constexpr float kNetHeight = 0.25f;

struct Tally {
    int rallies = 0;
    int netFaults = 0;
    int matchesDecided = 0;
    std::ostringstream faults;  // one line per broken rule
    int faultLines = 0;
    void fault(const std::string& line) {
        if (++faultLines <= 20) faults << line << "\n";
    }
};

class MatchPlay : public ::testing::Test {
  protected:
    // The hardest computer: its aim puts the most balls into the net.
    void SetUp() override { shipped_match::setUpPlainMatch(2); }
    void TearDown() override { shipped_match::tearDownMatch(); }

    // Plays one match of a freshly loaded scene to its end, checking every rally.
    void playMatch(engine::Runtime& rt, int match, Tally& tally) {
        ASSERT_TRUE(rt.loadScene("GamePlay"));
        rt.frame(kFrame);
        auto* ball = rt.findComponent<PingPong_Ball>();
        auto* human = rt.findComponent<Human_Player>();
        auto* ai = rt.findComponent<AI_Player>();
        auto* net = rt.findComponent<Table_Net>();
        auto* gc = rt.findComponent<GameController>();
        auto* level = rt.findComponent<LevelManager>();
        auto* autoplay = rt.findComponent<AutoplayPlayer>();
        ASSERT_TRUE(ball && human && ai && net && gc && level && autoplay);
        autoplay->setEnabled(true);
        auto* netBox = net->object().getComponent<engine::BoxCollider>();
        ASSERT_NE(netBox, nullptr);
        const engine::Vec3 size = netBox->size();
        netBox->setSize({size.x, kNetHeight, size.z});
        level->HideInstruction();  // the level starts behind its instruction panel

        int resets = ball->resets();
        int pointsAtRallyStart = 0;
        int humanServes = human->serves(), aiServes = ai->serves();
        const double matchStart = rt.time().time;
        double rallyStart = matchStart;
        auto where = [&] {
            std::ostringstream s;
            s << "match " << match << " at " << human->points << "-" << ai->points << ": ";
            return s.str();
        };
        while (!gc->game_over) {
            rt.frame(kFrame);
            const int total = human->points + ai->points;
            // Who serves: the player for totals 0-1, the computer for 2-3, and so on.
            const bool computerServes = (pointsAtRallyStart / 2) % 2 == 1;
            if (human->serves() != humanServes) {
                humanServes = human->serves();
                if (computerServes) tally.fault(where() + "the player served the computer's turn");
            }
            if (ai->serves() != aiServes) {
                aiServes = ai->serves();
                if (!computerServes) tally.fault(where() + "the computer served the player's turn");
            }
            if (ball->resets() != resets) {
                resets = ball->resets();
                ++tally.rallies;
                // Before the scene's first stroke nobody can be charged; every other rally scores.
                const int expected = ball->batStatus.empty() ? 0 : 1;
                if (!gc->game_over && total - pointsAtRallyStart != expected)
                    tally.fault(where() + std::to_string(total - pointsAtRallyStart) +
                                " points in one rally");
                pointsAtRallyStart = total;
                rallyStart = rt.time().time;
            }
            if (rt.time().time - rallyStart > kLongestRally) {
                tally.fault(where() + "a rally stalled");
                break;
            }
            if (rt.time().time - matchStart > kLongestMatch) {
                tally.fault(where() + "the match goes on and on");
                break;
            }
        }
        tally.netFaults += net->faults();
        if (gc->game_over) ++tally.matchesDecided;
    }
};

TEST_F(MatchPlay, EveryRallyScoresOnceAndTheServeFollowsTheScoreThroughNetFaults) {
    engine::Runtime rt(engine::Runtime::Options{.seed = 1, .headless = true});
    ASSERT_TRUE(shipped_match::prepare(rt));

    testing_support::TempPreferences prefs;  // a won level pays coins
    Tally tally;
    for (int match = 1; match <= kMatches; ++match) {
        playMatch(rt, match, tally);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(tally.faultLines, 0) << tally.faults.str();
    EXPECT_EQ(tally.matchesDecided, kMatches);
    EXPECT_GE(tally.netFaults, 15) << "too few net faults to show anything";
    EXPECT_GE(tally.rallies, kMatches * 11);
}

// Pro mode changes who wins the rallies and ends a rally at the floor, not how a rally is scored.
TEST_F(MatchPlay, ProMatchesScoreEveryRallyOnceToo) {
    GameManager::Instance().pro = true;
    GameManager::Instance().Dificullity = 1;
    engine::Runtime rt(engine::Runtime::Options{.seed = 2, .headless = true});
    ASSERT_TRUE(shipped_match::prepare(rt));
    testing_support::TempPreferences prefs;
    Tally tally;
    constexpr int kProMatches = 4;
    for (int match = 1; match <= kProMatches; ++match) {
        playMatch(rt, match, tally);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(tally.faultLines, 0) << tally.faults.str();
    EXPECT_EQ(tally.matchesDecided, kProMatches);
}

TEST_F(MatchPlay, TheStillPlayerServesItsTurnsAndOtherwiseStaysParked) {
    engine::Runtime rt(engine::Runtime::Options{.seed = 1, .headless = true});
    ASSERT_TRUE(shipped_match::prepare(rt));
    testing_support::TempPreferences prefs;
    ASSERT_TRUE(rt.loadScene("GamePlay"));
    rt.frame(kFrame);
    auto* ball = rt.findComponent<PingPong_Ball>();
    auto* human = rt.findComponent<Human_Player>();
    auto* autoplay = rt.findComponent<AutoplayPlayer>();
    auto* level = rt.findComponent<LevelManager>();
    ASSERT_TRUE(ball && human && autoplay && level);
    auto* ballBody = ball->object().getComponent<engine::RigidBody>();
    ASSERT_TRUE(ballBody);
    autoplay->still = true;
    autoplay->setEnabled(true);
    level->HideInstruction();
    const engine::Vec3 home = human->transform().position();

    int serves = human->serves();
    double servedAt = -1.0;
    int parkedFrames = 0;
    while (ball->resets() < 4 && rt.time().time < 120.0) {
        rt.frame(kFrame);
        if (human->serves() != serves) {
            serves = human->serves();
            servedAt = rt.time().time;
        }
        const bool servingNow = !ballBody->useGravity() && ball->transform().position().z < 0.0f;
        if (servingNow || (servedAt >= 0.0 && rt.time().time - servedAt < 0.5)) continue;
        const engine::Vec3 at = human->transform().position();
        ASSERT_LT(glm::length(at - home), 1e-4f)
            << "moved off its home at t " << rt.time().time << " to " << at.x << ", " << at.z;
        ++parkedFrames;
    }
    EXPECT_GE(ball->resets(), 4) << "the rallies go on";
    EXPECT_EQ(human->serves(), 2) << "the player serves the first two points";
    EXPECT_GT(parkedFrames, 200);
}

}  // namespace
