// Pro mode: off, both paddles play exactly the classic strokes; on, the computer misses a ball it
// cannot reach in time, places its returns on the player's half away from the player's paddle, a
// paddle held still only blocks the ball short, and a ball that reaches the floor ends its rally.
// The flights are real: the physics steps the ball after each stroke.
#include <algorithm>
#include <string>

#include "match/pro_play.h"
#include "match_fixture.h"

namespace match_test {
namespace {

// The match scene's ball is heavier than the fixture's; the block is an impulse, so its length
// depends on it.
constexpr float kSceneBallMass = 1.2f;

// ---- off: the classic strokes

TEST_F(MatchTest, ProModeOffLeavesBothStrokesAsTheyWere) {
    ASSERT_FALSE(ai->pro);
    ASSERT_FALSE(user->pro);
    rallyUnderway();
    // The computer at mid height within the edges: a random flip, drive 15, lift 2, factor 2.
    aiObj->transform().setPosition({0.5f, 1.6f, 4.4f});
    ai->hitDirection = 0.8f;
    ballObj->transform().setPosition({0.5f, 1.6f, 4.3f});
    ballBody->setUseGravity(true);
    ballBody->setVelocity({0.0f, 0.0f, 6.0f});
    engine::Random mirror(kSeed);
    ai->onCollisionBegin(contactWith(*ballObj, {0.5f, 1.6f, 4.35f}));
    const float lateral = (mirror.range(1, 3) == 1 ? -0.8f : 0.8f) * 2.0f;
    const engine::Transform& a = aiObj->transform();
    EXPECT_TRUE(
        near(ballBody->velocity(),
             (Vec3(0.0f, 2.0f, 0.0f) + a.forward() * 15.0f + a.right() * lateral) / kBallMass));
    EXPECT_EQ(rt.random().next(), mirror.next()) << "one draw, as before";

    // The player's paddle held still still gets the full classic stroke.
    AI_Player::move = false;
    frames(10, 1.0f / 60.0f);
    ballObj->transform().setPosition({0.0f, 1.5f, -4.3f});
    user->onTriggerEnter(*ballCollider);
    const engine::Transform& u = userObj->transform();
    EXPECT_TRUE(near(ballBody->velocity(),
                     (u.forward() * 15.0f + u.right() * (u.position().x - user->lp.x) * 7.0f +
                      Vec3(0.0f, 1.6f, 0.0f)) /
                         kBallMass,
                     1e-3f));
}

// ---- on

class ProTest : public MatchTest {
  protected:
    bool proMatch() const override { return true; }

    // The rally proper, as the served ball's first landing leaves it: the computer's paddle
    // solid and kinematic.
    void rally() {
        rallyUnderway();
        aiCollider->setTrigger(false);
        aiBody->setKinematic(true);
    }
    // Frames until `done` holds, at most `seconds` of game time.
    template <class Done>
    bool runUntil(Done done, float seconds) {
        for (float t = 0.0f; t < seconds && !done(); t += 1.0f / 60.0f) rt.frame(1.0f / 60.0f);
        return done();
    }
    // Flies the ball until it first touches a table half or a "Wall": what it touched (empty:
    // nothing within two seconds), where, and the farthest z it reached on the way.
    struct Landing {
        std::string on;
        Vec3 at{0.0f};
        float farthestZ = 0.0f;
    };
    Landing fly() {
        if (!seen_) seen_ = &ballObj->addComponent<FirstContact>();
        seen_->on.clear();
        Landing l;
        l.farthestZ = ballObj->transform().position().z;
        for (int i = 0; i < 120 && seen_->on.empty(); ++i) {
            rt.frame(1.0f / 60.0f);
            l.farthestZ = std::max(l.farthestZ, ballObj->transform().position().z);
        }
        l.on = seen_->on;
        l.at = seen_->at;
        return l;
    }

  private:
    struct FirstContact : engine::Component {
        std::string on;
        Vec3 at{0.0f};
        void onCollisionBegin(const engine::Collision& c) override {
            const bool counted =
                c.object && (c.object->compareTag("Wall") || c.object->name() == "UserSideTable" ||
                             c.object->name() == "AiSideTable");
            if (on.empty() && counted) {
                on = c.object->name();
                at = transform().position();
            }
        }
    };
    FirstContact* seen_ = nullptr;
};

struct ReachCase {
    const char* label;
    int difficulty;
    Vec3 from, velocity;  // over the computer's half, toward its paddle
    bool returned;
};

class ProReach : public ProTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ProReach, ReturnsWhatItCanReachInTimeAndMissesTheRest) {
    const ReachCase& c = GetParam();
    GameManager::Instance().Dificullity = c.difficulty;
    ai->onStart();
    const AI_Player::ProSkill& skill = AI_Player::proSkill(c.difficulty);
    rally();
    AI_Player::move = true;  // the player has just struck
    ball->batStatus = "ubat";
    ballObj->transform().setPosition(c.from);
    ballBody->setUseGravity(true);
    ballBody->setVelocity(c.velocity);
    // Where the ball will cross the paddle's face, worked out as the paddle itself does, and
    // whether its top speed gets it there after its reaction time.
    const pro_play::Table table = pro_play::readTable(rt, ballObj);
    Vec3 meet;
    float seconds = 0.0f;
    ASSERT_TRUE(pro_play::crossing(table, c.from, c.velocity, kAiHome.z - 0.1f, meet, seconds));
    const float gap = std::abs(meet.x - kAiHome.x) - aiCollider->radius() - 0.05f;
    ASSERT_EQ(gap < skill.topSpeed * (seconds - skill.reaction), c.returned)
        << "the case must be what its label says: it meets the ball at x " << meet.x;

    const double launched = rt.time().time;
    runUntil([&] { return ai->strokes() > 0 || ballObj->transform().position().z > 5.5f; }, 2.0f);
    EXPECT_EQ(ai->strokes(), c.returned ? 1 : 0);
    EXPECT_EQ(ball->batStatus, c.returned ? "abat" : "ubat");
    const float moved = std::abs(aiObj->transform().position().x - kAiHome.x);
    EXPECT_GT(moved, 0.1f) << "it went for the ball";
    EXPECT_LE(moved, skill.topSpeed * static_cast<float>(rt.time().time - launched) + 1e-3f)
        << "no faster than its top speed";
    if (c.returned) {
        EXPECT_LT(ballBody->velocity().z, 0.0f) << "sent back to the player";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pro, ProReach,
    ::testing::Values(
        ReachCase{"StraightAtItIsReturned", 2, {0.0f, 1.6f, 0.6f}, {0.6f, 2.0f, 8.0f}, true},
        ReachCase{"FarCornerIsMissed", 2, {0.0f, 1.6f, 0.6f}, {5.0f, 2.0f, 8.0f}, false},
        // The classic paddle eases onto a ball this slow to the side; the easy one is too slow.
        ReachCase{
            "WideOfTheEasyComputerIsMissed", 0, {1.3f, 1.6f, 0.6f}, {0.0f, 2.0f, 8.0f}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProTest, ReturnsLandOnThePlayersHalfAwayFromThePlayersPaddle) {
    for (float playerX : {1.0f, -1.0f}) {
        for (int i = 0; i < 6; ++i) {
            rally();
            userObj->transform().setPosition({playerX, 1.45f, -4.4f});
            aiObj->transform().setPosition({0.3f * static_cast<float>(i % 3 - 1), 1.5f, 4.4f});
            const Vec3 p = aiObj->transform().position();
            ballObj->transform().setPosition({p.x, p.y, p.z - 0.1f});
            ballBody->setUseGravity(true);
            ballBody->setVelocity({0.0f, -1.0f, 7.0f});
            AI_Player::move = true;
            ai->onCollisionBegin(contactWith(*ballObj, {p.x, p.y, p.z - 0.05f}));
            ASSERT_EQ(ball->batStatus, "abat");
            const Landing landed = fly();
            ASSERT_EQ(landed.on, "UserSideTable") << "player at " << playerX << ", return " << i;
            EXPECT_LT(landed.at.x * playerX, 0.0f)
                << "away from the player's paddle at " << playerX;
            EXPECT_EQ(net->faults(), 0) << "over the net, not into it";
            ball->Reset();
        }
    }
}

struct BlockCase {
    const char* label;
    float startZ;       // where the paddle is a third of a second before it meets the ball
    float paddleSpeed;  // world units per second along the table, until then
    bool crossesTheNet;
};

class ProBlock : public ProTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ProBlock, AStillPaddleBlocksShortAMovingOneDrivesOverTheNet) {
    const BlockCase& c = GetParam();
    rally();
    ballBody->setMass(kSceneBallMass);
    AI_Player::move = false;
    userObj->transform().setPosition({0.0f, 1.45f, c.startZ});
    frames(120, 1.0f / 60.0f);  // settled where it was put
    for (int i = 0; i < 20; ++i) {
        const Vec3 p = userObj->transform().position();
        userObj->transform().setPosition({p.x, p.y, p.z + c.paddleSpeed / 60.0f});
        rt.frame(1.0f / 60.0f);
    }
    if (c.crossesTheNet)
        EXPECT_GT(user->strokePower(), 0.8f);
    else
        EXPECT_NEAR(user->strokePower(), 0.0f, 1e-3f);
    const Vec3 at = userObj->transform().position();
    ballObj->transform().setPosition({at.x, 1.45f, at.z + 0.1f});
    ballBody->setUseGravity(true);
    ballBody->setVelocity({0.0f, -0.5f, -6.0f});
    user->onTriggerEnter(*ballCollider);
    ASSERT_EQ(ball->batStatus, "ubat");
    if (!c.crossesTheNet) {
        const engine::Transform& u = userObj->transform();
        EXPECT_TRUE(near(
            ballBody->velocity(),
            (u.forward() * Human_Player::kBlockDrive + Vec3(0.0f, Human_Player::kBlockLift, 0.0f)) /
                kSceneBallMass,
            1e-3f));
    }
    const Landing landed = fly();
    EXPECT_EQ(landed.on, c.crossesTheNet ? "AiSideTable" : "UserSideTable");
    EXPECT_EQ(landed.farthestZ > 0.0f, c.crossesTheNet) << "farthest z " << landed.farthestZ;
}

INSTANTIATE_TEST_SUITE_P(Pro, ProBlock,
                         ::testing::Values(BlockCase{"HeldStill", -3.4f, 0.0f, false},
                                           BlockCase{"PushedThroughTheBall", -4.2f, 2.5f, true}),
                         [](const auto& info) { return std::string(info.param.label); });

struct FloorCase {
    bool pro;
    int contactsToEnd;  // after a landing on the player's half, Wall contacts until the reset
};

class FloorEndsTheRally : public MatchTest, public ::testing::WithParamInterface<FloorCase> {
  protected:
    bool proMatch() const override { return GetParam().pro; }
};

TEST_P(FloorEndsTheRally, InProModeTheFirstWallContactDecidesIt) {
    const FloorCase& c = GetParam();
    ball->batStatus = "abat";
    ballObj->transform().setPosition({0.3f, 1.2f, -2.0f});
    ballBody->setUseGravity(true);
    ballBody->setVelocity({0.0f, -2.0f, -3.0f});
    ballTouches(*userTable);
    for (int i = 1; i < c.contactsToEnd; ++i) ballTouches(*wall);
    EXPECT_EQ(ball->resets(), 0);
    ballTouches(*wall);
    EXPECT_EQ(ball->resets(), 1);
    EXPECT_EQ(ai->points, 1) << "against the half touched last, as the fourth contact does";
    EXPECT_EQ(user->points, 0);
}

INSTANTIATE_TEST_SUITE_P(Pro, FloorEndsTheRally,
                         ::testing::Values(FloorCase{false, 3}, FloorCase{true, 1}));

}  // namespace
}  // namespace match_test
