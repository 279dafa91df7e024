// The computer's paddle: the difficulty table, tracking the ball at the difficulty's rate, the
// floor, the roll, the return stroke (edge damping or a random flip of the handed-over direction,
// pro-mode aiming, lift and drive by the paddle's height), its serve, reset and freeze.
#include "match_fixture.h"

namespace match_test {
namespace {

// Drives the computer's paddle through two routes: full runtime frames for start, tracking, floor
// and roll, and direct calls to the collision, trigger and reset handlers for strokes, serves and
// rearming. Direct calls run no physics step, so the velocity left by a handler can be compared at
// once with a computed one. The tests share the static AI_Player::move, the turn flag: tracking
// and serving need it up, while a return or a serve lowers it.
class AiTest : public MatchTest {
  protected:
    // The paddle reads the singleton's difficulty at start and keeps it, so storing a new value is
    // not enough: SetDifficulity must run again for it to reach batSpeed and pro_mode.
    void setDifficulty(int d) {
        GameManager::Instance().Dificullity = d;
        ai->SetDifficulity();
    }
    void placePaddle(Vec3 p) { aiObj->transform().setPosition(p); }
    // The ball touches the paddle's face; returns the contact point reported.
    Vec3 ballHitsPaddle() {
        // The contact lies 0.05 in front of the face and the ball's centre 0.1, so a test can tell
        // whether the stroke placed the ball from the contact or left it where it was. The
        // incoming velocity is nonzero on all three axes, so any part of it surviving the stroke
        // shows up in the result.
        const Vec3 p = aiObj->transform().position();
        const Vec3 contact{p.x, p.y, p.z - 0.05f};
        ballObj->transform().setPosition({p.x, p.y, p.z - 0.1f});
        ballBody->setUseGravity(true);
        ballBody->setVelocity({0.4f, -1.0f, 7.0f});
        ai->onCollisionBegin(contactWith(*ballObj, contact));
        return contact;
    }
    // Sums the three impulses and divides by the mass to get a velocity. The incoming velocity is
    // not added, so a match also proves the stroke discards it. The axes are read at the time of
    // the call, so compare before a frame rolls the paddle.
    Vec3 returnVelocity(float lift, float drive, float lateral) const {
        const engine::Transform& t = aiObj->transform();
        return (Vec3(0.0f, lift, 0.0f) + t.forward() * drive + t.right() * lateral) / kBallMass;
    }
};

// ---- difficulty

struct DifficultyCase {
    int difficulty;
    float batSpeed;
    bool proMode;
};

class Difficulty : public AiTest, public ::testing::WithParamInterface<DifficultyCase> {};

// The starting rate of 7.5 equals no rate in the table, so a kept value cannot be mistaken for a
// set one. Difficulties 0 and 1 have to clear pro_mode actively, while 3 and -1 match no entry and
// must change neither field.
TEST_P(Difficulty, SetsRateAndAimingOrLeavesTheSceneValues) {
    const DifficultyCase& c = GetParam();
    ai->batSpeed = 7.5f;  // scene values
    ai->pro_mode = true;
    setDifficulty(c.difficulty);
    EXPECT_FLOAT_EQ(ai->batSpeed, c.batSpeed);
    EXPECT_EQ(ai->pro_mode, c.proMode);
}

INSTANTIATE_TEST_SUITE_P(Ai, Difficulty,
                         ::testing::Values(DifficultyCase{0, 6.0f, false},
                                           DifficultyCase{1, 10.0f, false},
                                           DifficultyCase{2, 10.0f, true},
                                           DifficultyCase{3, 7.5f, true},
                                           DifficultyCase{-1, 7.5f, true}));

TEST_F(AiTest, StartReadsTheDifficultyOnceAndRecordsHome) {
    GameManager::Instance().Dificullity = 2;
    // Raised so that the check after the frame proves a starting paddle lowers it. The flag is
    // static, so this affects the fixture's own paddle as well.
    AI_Player::move = true;
    auto& o = rt.createObject("SecondAiPaddle");
    o.transform().setPosition({1.0f, 1.6f, 4.0f});
    auto& second = o.addComponent<AI_Player>();
    second.gc_ = gc->refAs<GameController>();
    second.points = 4;
    rt.frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(second.batSpeed, 10.0f);
    EXPECT_TRUE(second.pro_mode);
    EXPECT_EQ(second.points, 0);
    EXPECT_FALSE(AI_Player::move);
    EXPECT_TRUE(near(second.firstPostion, {1.0f, 1.6f, 4.0f}, 0.0f));

    // Difficulty 0 would give rate 6 and no aiming, so a second read during the next three frames
    // would be noticed.
    GameManager::Instance().Dificullity = 0;  // too late for this match
    frames(3, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(second.batSpeed, 10.0f);
    EXPECT_TRUE(second.pro_mode);
}

// ---- tracking and the floor

struct TrackCase {
    const char* label;
    int difficulty;
    float frameTime;
    Vec3 paddle, ballAt, expected;
};

class Tracking : public AiTest, public ::testing::WithParamInterface<TrackCase> {};

// Each case runs a single frame, moving the paddle by min(1, frame time x rate) of the gap. The
// turn flag has to be up, or just the floor rule would act.
TEST_P(Tracking, EasesTowardTheBallAtTheDifficultysRate) {
    const TrackCase& c = GetParam();
    setDifficulty(c.difficulty);
    placePaddle(c.paddle);
    ballObj->transform().setPosition(c.ballAt);
    AI_Player::move = true;
    rt.frame(c.frameTime);
    EXPECT_TRUE(near(aiObj->transform().position(), c.expected, 1e-5f));
}

// The height target is 0.2 above the ball: with the ball at 1.9 it is 2.1, and a tenth of the gap
// from 1.6 gives 1.65. A ball at z = 0 already counts as over the computer's half. The floor of
// 1.4 is inclusive, but the reach is strict: tracking needs the paddle's own x, not the ball's, to
// lie between -4 and 4. Depth stays at 4.4 throughout.
INSTANTIATE_TEST_SUITE_P(
    Ai, Tracking,
    ::testing::Values(
        // 6 % of a one-unit gap in 1/100 s at difficulty 0; the ball over the player's half: height
        // kept.
        TrackCase{"SixPercentAtDifficultyZero",
                  0,
                  0.01f,
                  {0.0f, 1.6f, 4.4f},
                  {1.0f, 1.5f, -1.0f},
                  {0.06f, 1.6f, 4.4f}},
        // Frame time x rate = 2, clamped to 1: the whole gap.
        TrackCase{"LongFrameClosesTheGap",
                  1,
                  0.2f,
                  {0.0f, 1.6f, 4.4f},
                  {1.0f, 1.5f, -1.0f},
                  {1.0f, 1.6f, 4.4f}},
        // Over the computer's half the paddle also rises toward just above the ball.
        TrackCase{"OverOwnHalfFollowsHeightToo",
                  1,
                  0.01f,
                  {0.0f, 1.6f, 4.4f},
                  {1.0f, 1.9f, 2.0f},
                  {0.1f, 1.65f, 4.4f}},
        TrackCase{"NetLineCountsAsOwnHalf",
                  0,
                  0.2f,
                  {0.0f, 1.6f, 4.4f},
                  {-1.5f, 1.9f, 0.0f},
                  {-1.5f, 2.1f, 4.4f}},
        TrackCase{"TracksAtExactlyTheFloor",
                  1,
                  0.01f,
                  {0.0f, 1.4f, 4.4f},
                  {1.0f, 1.5f, -1.0f},
                  {0.1f, 1.4f, 4.4f}},
        TrackCase{"TracksJustInsideTheReach",
                  1,
                  0.2f,
                  {3.99f, 1.6f, 4.4f},
                  {0.0f, 1.5f, -1.0f},
                  {0.0f, 1.6f, 4.4f}},
        TrackCase{
            "StopsAtFour", 1, 0.2f, {4.0f, 1.6f, 4.4f}, {0.0f, 1.5f, -1.0f}, {4.0f, 1.6f, 4.4f}},
        TrackCase{"StopsAtMinusFour",
                  1,
                  0.2f,
                  {-4.0f, 1.6f, 4.4f},
                  {0.0f, 1.5f, -1.0f},
                  {-4.0f, 1.6f, 4.4f}},
        // Below the floor: no tracking this frame, only lifted back to 1.4.
        TrackCase{"BelowTheFloorIsOnlyLifted",
                  1,
                  0.2f,
                  {0.5f, 1.39f, 4.4f},
                  {-1.0f, 1.5f, -1.0f},
                  {0.5f, 1.4f, 4.4f}}),
    [](const auto& info) { return std::string(info.param.label); });

// The ball is over the computer's half, where height would be followed too, yet neither axis
// moves. The floor does not depend on the turn and is not eased: 1.0 becomes 1.4 in one frame.
TEST_F(AiTest, NoTrackingWhileItIsThePlayersTurnButTheFloorHolds) {
    placePaddle({0.5f, 1.0f, 4.4f});
    ballObj->transform().setPosition({-1.0f, 1.5f, 1.0f});
    AI_Player::move = false;
    rt.frame(0.2f);
    EXPECT_TRUE(near(aiObj->transform().position(), {0.5f, 1.4f, 4.4f}, 0.0f));
}

TEST_F(AiTest, RollsTenDegreesPerUnitOfSidewaysOffsetAboutItsForwardAxis) {
    placePaddle({0.5f, 1.6f, 4.4f});
    // An offset of 0.5 gives 5 degrees; if the roll accumulated, three frames would leave 15.
    frames(3, 1.0f / 60.0f);  // set each frame, not added up
    const engine::Transform& t = aiObj->transform();
    EXPECT_TRUE(near(t.forward(), {0.0f, 0.0f, -1.0f}, 1e-4f)) << "it still faces the player";
    // Rolled by -5 degrees about its forward axis (0, 0, -1).
    const float a = 5.0f * 3.14159265f / 180.0f;
    EXPECT_TRUE(near(t.up(), {-std::sin(a), std::cos(a), 0.0f}, 1e-4f));
}

TEST_F(AiTest, GameOverFreezesThePaddle) {
    gc->game_over = true;
    placePaddle({0.5f, 1.0f, 4.4f});
    // Taken after the placement but before the frame: at x = 0.5 a live paddle would roll by 5
    // degrees, so an unchanged up vector shows that the roll is frozen.
    const Vec3 up = aiObj->transform().up();
    ballObj->transform().setPosition({-1.0f, 1.5f, 1.0f});
    AI_Player::move = true;
    rt.frame(0.2f);
    EXPECT_TRUE(near(aiObj->transform().position(), {0.5f, 1.0f, 4.4f}, 0.0f))
        << "no tracking, no floor";
    EXPECT_TRUE(near(aiObj->transform().up(), up, 1e-6f)) << "no roll";
    // The freeze covers scoring as well: a point arriving after the end changes neither the count
    // nor the displayed text.
    ai->AddPoint();
    EXPECT_EQ(ai->points, 0);
    EXPECT_EQ(aiScore->text, "0");
}

// ---- the return stroke

TEST_F(AiTest, ReturnMarksTheBallAndHandsTheTurnBack) {
    // The fixture starts with the paddle waiting to serve, and in that state a contact is ignored.
    // Without this call the stroke would not happen.
    rallyUnderway();
    AI_Player::move = true;
    ai->speed = 3.0f;
    ball->groundCount = 2;
    placePaddle({0.0f, 1.6f, 4.4f});
    ballHitsPaddle();
    EXPECT_EQ(ball->batStatus, "abat");
    EXPECT_EQ(ball->groundCount, 0);
    EXPECT_FALSE(AI_Player::move);
    // The seeded 3 is overwritten by the stroke. 15 is also the drive expected at height 1.6.
    EXPECT_FLOAT_EQ(ai->speed, 15.0f);
    EXPECT_EQ(played("racket"), 1);
}

TEST_F(AiTest, HandedOverDirectionIsDampedBeyondTheEdgesWithoutADraw) {
    rallyUnderway();
    // 1.71 is just past the edge at 1.7, and both sides follow the same rule: the direction is
    // multiplied by -0.5, so 1.1 becomes -0.55. It is set again for each return because the result
    // is stored back; a second damping would otherwise give 0.275.
    for (float x : {1.71f, -1.71f, 2.0f, -3.5f}) {
        placePaddle({x, 1.6f, 4.4f});
        ai->hitDirection = 1.1f;
        ballHitsPaddle();
        EXPECT_FLOAT_EQ(ai->hitDirection, -0.55f) << "x = " << x;
    }
    // A fresh generator with the same seed must still agree on its first draw. Had any of the four
    // returns drawn, the runtime's generator would be ahead.
    engine::Random mirror(kSeed);
    EXPECT_EQ(rt.random().next(), mirror.next()) << "damping draws no random number";
}

TEST_F(AiTest, HandedOverDirectionFlipsOnADrawOfOneWithinTheEdges) {
    rallyUnderway();
    engine::Random mirror(kSeed);  // the runtime's generator, drawn from by nothing else here
    int flips = 0, keeps = 0;
    // Exactly 1.7 still belongs to the inside, so both edge values must use the draw and keep the
    // full size of 0.8.
    for (float x : {1.7f, -1.7f, 0.0f}) {
        for (int i = 0; i < 40; ++i) {
            placePaddle({x, 1.6f, 4.4f});
            ai->hitDirection = 0.8f;
            ballHitsPaddle();
            // One draw per return, in the same order as the strokes. An extra or skipped draw on
            // either side would shift the two sequences against each other for the rest of the
            // loop.
            const bool flip = mirror.range(1, 3) == 1;
            ASSERT_FLOAT_EQ(ai->hitDirection, flip ? -0.8f : 0.8f)
                << "x = " << x << ", return " << i;
            (flip ? flips : keeps) += 1;
        }
    }
    // Both outcomes must occur among the 120 returns, otherwise the comparison would have
    // exercised a single branch.
    EXPECT_GT(flips, 0);
    EXPECT_GT(keeps, 0);
}

TEST_F(AiTest, NearEdgeReturnExampleGivesMinusZeroPointFiveFive) {
    rallyUnderway();
    placePaddle({2.0f, 1.6f, 4.4f});
    ai->hitDirection = 1.1f;
    const Vec3 contact = ballHitsPaddle();
    EXPECT_FLOAT_EQ(ai->hitDirection, -0.55f);
    // Height 1.6 selects lift 2, drive 15 and factor 2, so the sideways impulse is -0.55 x 2 =
    // -1.1.
    EXPECT_TRUE(near(ballBody->velocity(), returnVelocity(2.0f, 15.0f, -1.1f)));
    // The ball is put at the contact point, a tenth toward the player's end, and left dynamic.
    EXPECT_TRUE(near(ballObj->transform().position(), contact - Vec3(0.0f, 0.0f, 0.1f), 1e-6f));
    EXPECT_FALSE(ballBody->isKinematic());
}

// Aiming replaces the handed-over 0.3 with the paddle's x of -2.5, and neither damping nor a flip
// is applied although x is beyond the edge. Height 1.5 gives factor 1.5, hence the sideways
// impulse of -2.5 x 1.5 = -3.75.
TEST_F(AiTest, ProModeAimsFromThePaddlesOwnPosition) {
    rallyUnderway();
    ai->pro_mode = true;
    placePaddle({-2.5f, 1.5f, 4.4f});
    ai->hitDirection = 0.3f;  // whatever the player handed over
    ballHitsPaddle();
    EXPECT_FLOAT_EQ(ai->hitDirection, -2.5f);
    EXPECT_TRUE(near(ballBody->velocity(), returnVelocity(4.0f, 10.0f, -3.75f)));
}

struct HeightCase {
    // The factor multiplies the stored hit direction to give the sideways impulse; lift and drive
    // are impulses used as they are.
    float y, lift, drive, factor;
};

class ReturnHeight : public AiTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(ReturnHeight, LiftAndDriveFollowThePaddlesHeight) {
    const HeightCase& c = GetParam();
    rallyUnderway();
    placePaddle({1.8f, c.y, 4.4f});  // beyond the edge: the handed-over 1.0 becomes -0.5
    ai->hitDirection = 1.0f;
    ballHitsPaddle();
    EXPECT_TRUE(near(ballBody->velocity(), returnVelocity(c.lift, c.drive, -0.5f * c.factor)));
}

INSTANTIATE_TEST_SUITE_P(
    Ai, ReturnHeight,
    ::testing::Values(HeightCase{1.4f, 4.0f, 10.0f, 1.5f}, HeightCase{1.54f, 4.0f, 10.0f, 1.5f},
                      HeightCase{1.55f, 2.0f, 15.0f, 2.0f}, HeightCase{1.69f, 2.0f, 15.0f, 2.0f},
                      HeightCase{1.7f, 1.5f, 15.0f, 2.0f}, HeightCase{2.1f, 1.5f, 15.0f, 2.0f}));

TEST_F(AiTest, ReturnWithoutAContactPointStillLeavesTheBallDynamic) {
    rallyUnderway();
    placePaddle({0.0f, 1.6f, 4.4f});
    // This paddle is within the edges, so the direction may be flipped at random; zero makes both
    // outcomes the same.
    ai->hitDirection = 0.0f;
    ballObj->transform().setPosition({0.3f, 1.6f, 4.3f});
    engine::Collision c = contactWith(*ballObj);
    // With no contact there is no point to place the ball at, but the launch and the return to a
    // dynamic body must not depend on one.
    c.contacts.clear();
    ai->onCollisionBegin(c);
    EXPECT_FALSE(ballBody->isKinematic());
    EXPECT_TRUE(near(ballBody->velocity(), returnVelocity(2.0f, 15.0f, 0.0f)));
}

TEST_F(AiTest, ReturnedBallFliesOnThroughTheNextPhysicsSteps) {
    rallyUnderway();
    placePaddle({0.0f, 1.6f, 4.4f});
    ai->hitDirection = 0.0f;
    ballHitsPaddle();
    // Switched off after the stroke, so the velocity should stay constant and can be compared with
    // the launch.
    ballBody->setUseGravity(false);
    const Vec3 launched = ballBody->velocity();
    const Vec3 from = ballObj->transform().position();
    const auto steps = world.stepCount();
    frames(2, 0.02f);
    // Guards the velocity check below, which would hold trivially if no physics step had run in
    // the two frames.
    ASSERT_GT(world.stepCount(), steps);
    EXPECT_FALSE(ballBody->isKinematic());
    EXPECT_TRUE(near(ballBody->velocity(), launched, 1e-3f))
        << "the kinematic moment must not eat the launch";
    EXPECT_LT(ballObj->transform().position().z, from.z - 0.5f);
}

// While firstServe is set, a collision must leave everything alone, including the turn flag; the
// ball keeps the velocity the helper gave it. In this state the paddle acts through its trigger
// instead.
TEST_F(AiTest, NoReturnWhileWaitingToServe) {
    ASSERT_TRUE(ai->firstServe);
    AI_Player::move = true;
    placePaddle({0.0f, 1.6f, 4.4f});
    ballHitsPaddle();
    EXPECT_TRUE(near(ballBody->velocity(), {0.4f, -1.0f, 7.0f}));
    EXPECT_TRUE(ball->batStatus.empty());
    EXPECT_TRUE(AI_Player::move);
    EXPECT_EQ(played("racket"), 0);
}

TEST_F(AiTest, IgnoresContactsOfObjectsNotTaggedBall) {
    rallyUnderway();
    AI_Player::move = true;
    // Both entry points check the tag, so the collision and the trigger are each tried. The turn
    // flag is up, so it cannot be what holds the trigger's serve back.
    ballObj->setTag("Wall");
    ballHitsPaddle();
    ai->onTriggerEnter(*ballCollider);
    EXPECT_TRUE(ball->batStatus.empty());
    EXPECT_TRUE(AI_Player::move);
    EXPECT_TRUE(near(ballBody->velocity(), {0.4f, -1.0f, 7.0f}));
}

// ---- the serve

TEST_F(AiTest, ServesTheBallEnteringItsTriggerWhenItIsItsTurn) {
    ballObj->transform().setPosition(kSecondSpot);
    ball->groundCount = 2;
    AI_Player::move = true;
    ai->onTriggerEnter(*ballCollider);
    // The drive follows the paddle's forward axis but the sideways part follows the ball's own
    // right axis, so the ball's orientation matters here. Nothing else is added because the
    // waiting ball is at rest.
    const Vec3 serve = (Vec3(0.0f, -2.7f, 0.0f) + aiObj->transform().forward() * 12.0f +
                        ballObj->transform().right() * 2.8f) /
                       kBallMass;
    EXPECT_TRUE(near(ballBody->velocity(), serve));
    EXPECT_TRUE(ball->inServePhase());
    // Lowering the flag ends the computer's turn; it has to be raised again before the trigger can
    // serve another ball.
    EXPECT_FALSE(AI_Player::move);
    EXPECT_EQ(ball->groundCount, 0);
    EXPECT_EQ(played("racket"), 1);
}

// A ball in the trigger is not enough: with the flag down it must stay at rest, without gravity
// and outside the serve phase.
TEST_F(AiTest, NoServeWhileTheTurnFlagIsDown) {
    ballObj->transform().setPosition(kSecondSpot);
    AI_Player::move = false;
    ai->onTriggerEnter(*ballCollider);
    EXPECT_TRUE(near(ballBody->velocity(), Vec3(0.0f)));
    EXPECT_FALSE(ballBody->useGravity());
    EXPECT_FALSE(ball->reset);
    EXPECT_EQ(played("racket"), 0);
}

TEST_F(AiTest, ResetSendsThePaddleHomeAndRearmsIt) {
    placePaddle({2.5f, 1.9f, 4.4f});
    rallyUnderway();
    // Puts the paddle in its rally state, a solid collider on a kinematic body. Reset must undo
    // both, because a serve starts from a trigger event while a return starts from a collision.
    aiCollider->setTrigger(false);
    aiBody->setKinematic(true);
    AI_Player::move = true;
    ai->Reset();
    EXPECT_TRUE(near(aiObj->transform().position(), kAiHome, 0.0f));
    EXPECT_TRUE(aiCollider->isTrigger());
    EXPECT_FALSE(aiBody->isKinematic());
    EXPECT_TRUE(ai->firstServe);
    // The flag is lowered even for a paddle that was on the move, so going home does not by itself
    // let it serve.
    EXPECT_FALSE(AI_Player::move);
}

}  // namespace
}  // namespace match_test
