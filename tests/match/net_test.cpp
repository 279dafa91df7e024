// The net referee: a struck ball entering the net volume costs its hitter the point at once, is
// knocked back, and the rally is reset after one second of scaled time, during which the volume
// ignores the ball.
#include "match_fixture.h"

namespace match_test {
namespace {

class NetTest : public MatchTest {
  protected:
    void ballEntersNet() { net->onTriggerEnter(*ballCollider); }
    // Keeps the knocked-back ball from flying into anything while the wait runs.
    void stillBall() { ballBody->setVelocity(Vec3(0.0f)); }
};

struct NetCase {
    const char* label;
    const char* batStatus;
    float knockSign;  // along the net's forward axis
    bool playerScores;
};

class NetFault : public NetTest, public ::testing::WithParamInterface<NetCase> {};

TEST_P(NetFault, AwardsThePointAtOnceAndKnocksTheBallBack) {
    const NetCase& c = GetParam();
    ball->batStatus = c.batStatus;
    ballObj->transform().setPosition({0.2f, 1.1f, 0.0f});
    ballBody->setUseGravity(true);
    ballBody->setVelocity({1.0f, -3.0f, 6.0f});

    ballEntersNet();

    EXPECT_FALSE(net->armed());
    EXPECT_EQ(user->points, c.playerScores ? 1 : 0);
    EXPECT_EQ(ai->points, c.playerScores ? 0 : 1);
    EXPECT_EQ(Camera_Follow::userPoints, c.playerScores ? "1" : "0");
    EXPECT_EQ(Camera_Follow::aiPoints, c.playerScores ? "0" : "1");
    EXPECT_EQ(userScore->text, c.playerScores ? "1" : "0");
    EXPECT_EQ(aiScore->text, c.playerScores ? "0" : "1");
    // The old velocity is dropped before the knock-back.
    EXPECT_TRUE(near(ballBody->velocity(),
                     netObj->transform().forward() * (c.knockSign * 5.0f / kBallMass)));
    EXPECT_EQ(ball->resets(), 0) << "the rally is reset later, not now";
}

INSTANTIATE_TEST_SUITE_P(Net, NetFault,
                         ::testing::Values(NetCase{"ComputerHitLast", "abat", 1.0f, true},
                                           NetCase{"PlayerHitLast", "ubat", -1.0f, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(NetTest, RearmsAndResetsTheRallyAfterExactlyOneSecond) {
    ball->batStatus = "ubat";
    ballEntersNet();
    stillBall();
    frames(3, 0.25f);
    EXPECT_FALSE(net->armed());
    EXPECT_EQ(ball->resets(), 0);
    frames(1, 0.25f);
    EXPECT_TRUE(net->armed());
    EXPECT_EQ(ball->resets(), 1);
    EXPECT_TRUE(near(ballObj->transform().position(), kFirstSpot, 0.0f));
}

TEST_F(NetTest, StaysDisarmedWhilePausedAndFinishesTheWaitAfterwards) {
    ball->batStatus = "abat";
    ballEntersNet();
    stillBall();
    frames(2, 0.25f);
    rt.setTimeScale(0.0f);
    frames(40, 0.25f);  // ten seconds of real time, none of game time
    EXPECT_FALSE(net->armed());
    EXPECT_EQ(ball->resets(), 0);
    rt.setTimeScale(1.0f);
    frames(1, 0.25f);
    EXPECT_FALSE(net->armed());
    frames(1, 0.25f);
    EXPECT_TRUE(net->armed());
    EXPECT_EQ(ball->resets(), 1);
}

TEST_F(NetTest, SecondEntryWithinTheWaitIsIgnored) {
    ball->batStatus = "abat";
    ballEntersNet();
    stillBall();
    frames(2, 0.25f);
    ball->batStatus = "ubat";  // even a fault by the other side
    ballBody->setVelocity({0.0f, 0.0f, 2.0f});
    ballEntersNet();
    EXPECT_EQ(user->points, 1);
    EXPECT_EQ(ai->points, 0);
    EXPECT_TRUE(near(ballBody->velocity(), {0.0f, 0.0f, 2.0f})) << "no second knock-back";
    stillBall();
    frames(2, 0.25f);
    EXPECT_EQ(ball->resets(), 1);
    frames(8, 0.25f);
    EXPECT_EQ(ball->resets(), 1) << "one fault, one reset";
}

TEST_F(NetTest, FourthContactDuringTheWaitEndsTheRallyWithoutASecondPoint) {
    ball->batStatus = "abat";
    ballEntersNet();
    stillBall();
    for (int i = 0; i < 4; ++i) ballTouches(*aiTable);
    EXPECT_EQ(user->points, 1) << "the net's point only";
    EXPECT_EQ(ai->points, 0);
    EXPECT_EQ(ball->resets(), 1) << "the bounce rule still ends the rally";
    EXPECT_EQ(ball->groundCount, 0);
    frames(4, 0.25f);
    EXPECT_EQ(ball->resets(), 1) << "the net's reset belonged to the rally already ended";
    EXPECT_TRUE(net->armed());
}

TEST_F(NetTest, WaitEndingAfterTheNextServeLeavesTheServedBallInPlay) {
    ball->batStatus = "ubat";
    score("P");  // 0-1 before the fault, 0-2 after it: the computer's turn next
    ballEntersNet();
    stillBall();
    for (int i = 0; i < 4; ++i) ballTouches(*userTable);
    ASSERT_EQ(ai->points, 1);
    ASSERT_EQ(ball->resets(), 1);
    EXPECT_TRUE(ball->ai_serve);
    frames(2, 0.25f);
    ball->Serve(&aiObj->transform());  // served quickly, within the net's second
    frames(2, 0.25f);
    EXPECT_EQ(ball->resets(), 1);
    EXPECT_TRUE(ballBody->useGravity()) << "the served ball was not taken back";
    EXPECT_TRUE(net->armed());
}

TEST_F(NetTest, RallyAlreadyDecidedOrWaitingToBeServedIsNotJudged) {
    // The bounce rule has charged the rally (and reset it) in the step the ball reached the net.
    ball->batStatus = "ubat";
    for (int i = 0; i < 4; ++i) ballTouches(*aiTable);
    ASSERT_EQ(user->points, 1);
    ballEntersNet();
    EXPECT_EQ(ai->points, 0);
    EXPECT_TRUE(net->armed());
    EXPECT_TRUE(near(ballBody->velocity(), Vec3(0.0f))) << "the waiting ball is not knocked away";
    frames(8, 0.25f);
    EXPECT_EQ(ball->resets(), 1);
}

TEST_F(NetTest, BallWithoutAStrokeOrOtherObjectsPassThrough) {
    ballBody->setVelocity({0.0f, 0.0f, 2.0f});
    ballEntersNet();  // batStatus still empty
    auto& stray = staticBox("Stray", {6.0f, 0.0f, 6.0f}, Vec3(0.2f));
    stray.setTag("Untagged");
    net->onTriggerEnter(*stray.getComponent<engine::Collider>());
    EXPECT_TRUE(net->armed());
    EXPECT_EQ(user->points + ai->points, 0);
    EXPECT_TRUE(near(ballBody->velocity(), {0.0f, 0.0f, 2.0f}));
    stillBall();
    frames(8, 0.25f);
    EXPECT_EQ(ball->resets(), 0);
}

TEST_F(NetTest, NonBallTagIsIgnoredEvenWithABallComponent) {
    ball->batStatus = "abat";
    ballObj->setTag("Ball");
    ballEntersNet();
    EXPECT_TRUE(net->armed());
    EXPECT_EQ(user->points, 0);
}

TEST_F(NetTest, AfterGameOverAFaultStillKnocksBackAndResetsButScoresNothing) {
    score(std::string(11, 'C'));
    ASSERT_TRUE(gc->game_over);
    Camera_Follow::aiPoints = "11";
    ball->batStatus = "ubat";
    ballEntersNet();
    EXPECT_EQ(ai->points, 11);
    EXPECT_EQ(Camera_Follow::aiPoints, "11");
    EXPECT_TRUE(near(ballBody->velocity(), netObj->transform().forward() * (-5.0f / kBallMass)));
    stillBall();
    frames(4, 0.25f);
    EXPECT_EQ(ball->resets(), 1);
    EXPECT_TRUE(net->armed());
}

}  // namespace
}  // namespace match_test
