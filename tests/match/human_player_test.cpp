// The player's paddle: the serve through its trigger, the stroke (a fresh launch of 15 forward, a
// clamped sideways push from the swing, a lift by the ball's height), the turn flag, the reset.
#include "match_fixture.h"

namespace match_test {
namespace {

// Drives the paddle by calling its collision and trigger handlers directly, so a test sees the
// velocity a handler sets before any physics step can change it.
class HumanTest : public MatchTest {
  protected:
    // The base set-up must run first, since it creates userObj.
    void SetUp() override {
        MatchTest::SetUp();
        // Turned a little so that forward and right are not the world axes.
        userObj->transform().setEulerAngles({0.0f, 10.0f, 0.0f});
    }
    // The ball, moving toward the paddle at height `y`.
    void incoming(float y) {
        // Gravity and a velocity on all three axes make leftovers visible: a stroke that added to
        // the old motion instead of replacing it would miss the expected value.
        ballObj->transform().setPosition({0.1f, y, -4.2f});
        ballBody->setUseGravity(true);
        ballBody->setVelocity({0.3f, -1.0f, -6.0f});
    }
    // Expected velocity after a stroke: the summed impulse over the ball's mass. With mass 0.5,
    // swing 0.5 and lift 1.6 it is 30 along the paddle's forward, 7 along its right and 3.2 up.
    Vec3 strokeVelocity(float swing, float lift) const {
        const engine::Transform& t = userObj->transform();
        return (t.forward() * 15.0f + t.right() * (swing * 7.0f) + Vec3(0.0f, lift, 0.0f)) /
               kBallMass;
    }
    void collide() { user->onCollisionBegin(contactWith(*ballObj)); }
    void enter() { user->onTriggerEnter(*ballCollider); }
};

struct StrokeCase {
    float paddleX, ballY;
    float swing, lift;
};

// Each case runs on a freshly built match, so no turn flag or trailing position carries over from
// the case before.
class HumanStroke : public HumanTest, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(HumanStroke, LaunchesTheBallWithDriveClampedSwingAndHeightLift) {
    const StrokeCase& c = GetParam();
    rallyUnderway();
    // Starts above zero so that the stroke's reset of the count can be seen.
    ball->groundCount = 2;
    userObj->transform().setPosition({c.paddleX, 1.45f, -4.4f});  // lp stays at the origin
    incoming(c.ballY);

    collide();

    EXPECT_TRUE(near(ballBody->velocity(), strokeVelocity(c.swing, c.lift)));
    EXPECT_FLOAT_EQ(ai->hitDirection, c.swing) << "the clamped swing is handed to the computer";
    EXPECT_EQ(ball->batStatus, "ubat");
    EXPECT_EQ(ball->groundCount, 0);
    EXPECT_TRUE(AI_Player::move);
}

// The sideways push tops out at 1.1 x 7 = 7.7. The lift changes at a ball height of 1.68, which
// itself already gets the lower value of 1.2.
INSTANTIATE_TEST_SUITE_P(Paddle, HumanStroke,
                         ::testing::Values(StrokeCase{0.5f, 1.5f, 0.5f, 1.6f},    // unclamped
                                           StrokeCase{2.0f, 1.5f, 1.1f, 1.6f},    // 7.7 sideways
                                           StrokeCase{-3.0f, 1.5f, -1.1f, 1.6f},  // -7.7 sideways
                                           StrokeCase{1.1f, 1.5f, 1.1f, 1.6f},    // at the limit
                                           StrokeCase{0.0f, 1.67f, 0.0f, 1.6f},   // just below 1.68
                                           StrokeCase{0.0f, 1.68f, 0.0f, 1.2f},   // exactly 1.68
                                           StrokeCase{-0.4f, 2.1f, -0.4f, 1.2f}));  // a high ball

TEST_F(HumanTest, SwingIsThePaddlesLeadOverItsTrailingPosition) {
    user->canMoveWithMouse = true;
    user->lp = Vec3(0.0f);
    userObj->transform().setPosition({1.0f, 1.45f, -4.4f});
    // The stroke below then measures a swing of 1.0 - 0.5 = 0.5.
    rt.frame(0.1f);  // lp closes half the gap: frame time x 5 = 0.5
    EXPECT_NEAR(user->lp.x, 0.5f, 1e-5f);
    rallyUnderway();
    incoming(1.5f);
    collide();
    EXPECT_NEAR(ai->hitDirection, 0.5f, 1e-5f);

    // A frame long enough (frame time x 5 >= 1) catches the trailing position up: no swing left.
    AI_Player::move = false;
    // The first stroke left the ball flying; stopping it keeps it in place through the long frame.
    // The turn flag had to be cleared too, as the paddle ignores the ball while it is set.
    ballBody->setUseGravity(false);
    ballBody->setVelocity(Vec3(0.0f));
    // 0.3 x 5 = 1.5 is capped at 1, so lp lands on the paddle at 1.0 instead of overshooting to
    // 1.5.
    rt.frame(0.3f);
    EXPECT_NEAR(user->lp.x, 1.0f, 1e-5f);
    collide();
    EXPECT_NEAR(ai->hitDirection, 0.0f, 1e-5f);
}

// With lp fixed at the origin, a stroke's swing is simply the paddle's x, which the tests that run
// no frame after moving the paddle also rely on.
TEST_F(HumanTest, TrailingPositionStaysAtTheOriginWithoutMouseMovement) {
    user->canMoveWithMouse = false;
    userObj->transform().setPosition({1.0f, 1.45f, -4.4f});
    frames(5, 0.05f);
    EXPECT_TRUE(near(user->lp, Vec3(0.0f), 0.0f));
}

TEST_F(HumanTest, TriggerStrokePlaysTheRacketSoundAndLogsNothing) {
    rallyUnderway();
    userObj->transform().setPosition({0.5f, 1.45f, -4.4f});
    incoming(1.5f);
    LogLines log;
    enter();
    EXPECT_TRUE(near(ballBody->velocity(), strokeVelocity(0.5f, 1.6f)));
    EXPECT_EQ(played("racket"), 1);
    EXPECT_FALSE(log.anyStartingWith("swing"));
}

// The counterpart of the trigger stroke: the same swing, but reported through the log instead of
// the racket sound.
TEST_F(HumanTest, CollisionStrokeLogsTheSwingAndPlaysNoSound) {
    rallyUnderway();
    userObj->transform().setPosition({0.5f, 1.45f, -4.4f});
    incoming(1.5f);
    LogLines log;
    collide();
    EXPECT_EQ(played("racket"), 0);
    std::vector<std::string> swings;
    for (const auto& l : log.lines)
        if (l.starts_with("swing")) swings.push_back(l);
    // Comparing the whole list also proves that the line is logged just once.
    EXPECT_EQ(swings, std::vector<std::string>{"swing0.5"});
}

TEST_F(HumanTest, TriggerEntryServesTheRestingBallWithoutAlsoStroking) {
    ASSERT_TRUE(user->firstServe);
    ball->groundCount = 3;
    userObj->transform().setPosition({1.0f, 1.45f, -4.4f});  // a stroke would push sideways

    enter();

    // The drive follows the paddle's forward but the sideways part follows the ball's own right,
    // and the two are turned by different angles (10 and 35 degrees). Over mass 0.5 this gives 24
    // forward, 5.6 sideways and 5.4 down.
    const Vec3 serve = (Vec3(0.0f, -2.7f, 0.0f) + userObj->transform().forward() * 12.0f +
                        ballObj->transform().right() * 2.8f) /
                       kBallMass;
    EXPECT_TRUE(near(ballBody->velocity(), serve));
    EXPECT_TRUE(ball->inServePhase());
    EXPECT_TRUE(AI_Player::move);
    EXPECT_FALSE(user->firstServe);
    EXPECT_EQ(ball->groundCount, 0);
    EXPECT_EQ(played("racket"), 1);
    EXPECT_TRUE(ball->batStatus.empty()) << "a serve is not a stroke";
    // The paddle stands at x = 1, so a stroke would have handed over a swing of 1.0 here.
    EXPECT_FLOAT_EQ(ai->hitDirection, 0.0f);
}

TEST_F(HumanTest, DoesNothingWhileTheBallIsTheComputers) {
    rallyUnderway();
    // A raised flag means the ball is the computer's to play; it blocks strokes through both
    // handlers as well as the serve.
    AI_Player::move = true;
    incoming(1.5f);
    collide();
    enter();
    user->firstServe = true;  // nor serves
    enter();
    EXPECT_TRUE(near(ballBody->velocity(), {0.3f, -1.0f, -6.0f}));
    EXPECT_TRUE(ball->batStatus.empty());
    EXPECT_EQ(played("racket"), 0);
}

// Only the trigger handler serves; a collision while the serve is pending neither launches the
// ball nor uses the serve up.
TEST_F(HumanTest, WaitingToServeASolidContactDoesNothing) {
    ASSERT_TRUE(user->firstServe);
    incoming(1.5f);
    collide();
    EXPECT_TRUE(near(ballBody->velocity(), {0.3f, -1.0f, -6.0f}));
    EXPECT_FALSE(AI_Player::move);
    EXPECT_TRUE(user->firstServe);
}

TEST_F(HumanTest, IgnoresObjectsNotTaggedBall) {
    rallyUnderway();
    incoming(1.5f);
    // Only the tag changes; the object still has its ball component and body, so the tag alone
    // decides.
    ballObj->setTag("Wall");
    collide();
    enter();
    user->firstServe = true;
    enter();
    EXPECT_TRUE(near(ballBody->velocity(), {0.3f, -1.0f, -6.0f}));
    EXPECT_FALSE(AI_Player::move);
    EXPECT_TRUE(ball->batStatus.empty());
}

TEST_F(HumanTest, ResetRearmsButKeepsPositionAndPoints) {
    score("PPP");
    rallyUnderway();
    const Vec3 where{1.3f, 1.6f, -4.1f};
    userObj->transform().setPosition(where);
    userBody->setKinematic(true);
    for (bool mouse : {true, false}) {
        user->canMoveWithMouse = mouse;
        // Cleared before each reset, so a trigger found afterwards was set by that reset.
        userCollider->setTrigger(false);
        user->firstServe = false;
        user->Reset();
        EXPECT_TRUE(user->firstServe);
        EXPECT_FALSE(userBody->isKinematic());
        EXPECT_EQ(userCollider->isTrigger(), mouse)
            << "only mouse control turns the paddle into a trigger";
        EXPECT_TRUE(near(userObj->transform().position(), where, 0.0f));
        EXPECT_EQ(user->points, 3);
    }
}

// Both the count and its label must keep the value from before the game ended.
TEST_F(HumanTest, AddPointAfterGameOverChangesNothing) {
    score("P");
    gc->game_over = true;
    user->AddPoint();
    EXPECT_EQ(user->points, 1);
    EXPECT_EQ(userScore->text, "1");
}

}  // namespace
}  // namespace match_test
