// The legacy ball: its serve and its rally rule (the second "Wall" contact ends the rally and the
// side of the last bounce loses the point).
#include "legacy_fixture.h"

namespace legacy_test {
namespace {

class BallTest : public LegacyTest {};

// The last two fields are the points expected after the second contact, counted from zero. The
// cases without a stroke or without a bounce expect 0 for both sides, yet the ball must still be
// reset.
struct WallCase {
    const char* batStatus;
    const char* lastSide;  // the table half touched last, "" for none
    int player, computer;
};

TEST_F(BallTest, SecondWallContactResetsAndChargesTheSideOfTheLastBounce) {
    const WallCase cases[] = {
        {"ubat", "AiSideTable", 1, 0},
        {"abat", "AiSideTable", 1, 0},  // who hit last does not matter
        {"ubat", "UserSideTable", 0, 1},
        {"abat", "UserSideTable", 0, 1},
        {"", "AiSideTable", 0, 0},  // no stroke yet
        {"ubat", "", 0, 0},         // no bounce yet
    };
    // All cases share one fixture, so each pass first puts back the points, texts, marks and wall
    // count that the pass before it changed.
    for (const WallCase& c : cases) {
        SCOPED_TRACE(std::string(c.batStatus) + " / " + c.lastSide);
        UserBat::points = 0;
        AiBat::points = 0;
        CameraFollow::userPoints = "0";
        CameraFollow::aiPoints = "0";
        ball->batStatus = c.batStatus;
        ball->tableSideName = c.lastSide;
        ball->groundCount = 0;
        // The ball starts away from the serving spot, with gravity on and a velocity, so that each
        // check after the reset fails if the reset leaves that value alone.
        ballObj->transform().setPosition({2.0f, 0.05f, 1.0f});
        ballBody->setUseGravity(true);
        ballBody->setVelocity({1.0f, -2.0f, 3.0f});

        // This calls the handler directly and no frame runs between the contacts, so only the
        // handler itself could move the ball.
        ballTouches(*wall);
        EXPECT_EQ(ball->groundCount, 1);
        EXPECT_TRUE(near(ballObj->transform().position(), {2.0f, 0.05f, 1.0f}))
            << "one contact plays on";

        ballTouches(*wall);
        EXPECT_EQ(ball->groundCount, 0);
        EXPECT_TRUE(near(ballObj->transform().position(), kServeSpot));
        EXPECT_TRUE(near(ballBody->velocity(), {0.0f, 0.0f, 0.0f}));
        EXPECT_FALSE(ballBody->useGravity());
        EXPECT_EQ(UserBat::points, c.player);
        EXPECT_EQ(AiBat::points, c.computer);
        EXPECT_EQ(CameraFollow::userPoints, std::to_string(c.player));
        EXPECT_EQ(CameraFollow::aiPoints, std::to_string(c.computer));
        // The marks carry into the next rally.
        EXPECT_EQ(ball->batStatus, c.batStatus);
        EXPECT_EQ(ball->tableSideName, c.lastSide);
    }
}

TEST_F(BallTest, OnlyTheNameWallCountsAndStrokesDoNotClearTheCount) {
    ball->batStatus = "abat";
    ballTouches(*userTable);
    // The last bounce is now on the computer's half, which is what decides the point at the end of
    // this test.
    ballTouches(*aiTable);
    auto& other = staticBox("wall", {5.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    ballTouches(other);  // names are exact
    EXPECT_EQ(ball->groundCount, 0);

    ballTouches(*wall);
    // Until its serve has landed the player's bat does not strike, and the collision below would
    // then prove nothing about strokes.
    rallyUnderway();
    ballObj->transform().setPosition({0.0f, 1.5f, -4.5f});
    // The stroke falls between the first and the second wall contact. If it cleared the count, the
    // next contact would be a first one again and no point would be given.
    user->onCollisionBegin(contactWith(*ballObj, {{0.0f, 1.5f, -4.5f}}));  // a stroke
    EXPECT_EQ(ball->groundCount, 1);
    ballTouches(*wall);
    EXPECT_EQ(AiBat::points, 0);
    EXPECT_EQ(UserBat::points, 1) << "the last bounce was on the computer's half";
}

TEST_F(BallTest, ServeDrivesAlongTheBallsOwnAxes) {
    std::vector<std::string> lines;
    engine::log::setSink(
        [&](engine::log::Level, std::string_view line, bool) { lines.emplace_back(line); });
    userObj->transform().setEulerAngles({0.0f, -40.0f, 0.0f});  // the bat's facing must not matter
    ball->Serve(&userObj->transform());
    // The sink holds a reference to the local lines, so it is replaced before the assertions, one
    // of which can leave the test early.
    engine::log::setSink({});

    EXPECT_TRUE(ballBody->useGravity());
    EXPECT_TRUE(ball->firstServe);
    EXPECT_EQ(ball->batTransform.get(), userObj);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "jago ");
    const engine::Transform& t = ballObj->transform();
    // The ball starts at rest, so its velocity is the impulse over the mass of 0.5: -2.7 becomes
    // -5.4 along y and 12 becomes 24 along the ball's forward axis.
    const Vec3 base = (Vec3(0.0f, -2.7f, 0.0f) + t.forward() * 12.0f) / kBallMass;
    const Vec3 v = ballBody->velocity();
    // The sideways part may have either sign, 0.8 / 0.5 = 1.6 to the left or right. A failure
    // message shows only the comparison with the right-hand value.
    const bool left = near(v, base + t.right() * (-0.8f / kBallMass));
    const bool right = near(v, base + t.right() * (0.8f / kBallMass));
    EXPECT_TRUE(left || right) << near(v, base + t.right() * (0.8f / kBallMass)).message();
}

TEST_F(BallTest, ServeLandingOnTheComputersHalfArmsTheServingBat) {
    ball->Serve(&userObj->transform());
    ballTouches(*userTable);  // the player's half: not the end of the serve
    EXPECT_TRUE(ball->firstServe);
    EXPECT_TRUE(user->firstServe);
    // No frame runs between the bounce and this check, so the bat's present position is still the
    // one it had at the bounce.
    EXPECT_TRUE(near(user->lp, userObj->transform().position()));
    EXPECT_EQ(ball->tableSideName, "UserSideTable");

    ballTouches(*aiTable);
    EXPECT_FALSE(ball->firstServe);
    EXPECT_FALSE(user->firstServe);
    // The serve comes through the trigger callback and strokes come through the collision
    // callback, so the blade has to turn solid before the rally can go on.
    EXPECT_FALSE(userCollider->isTrigger());
    EXPECT_TRUE(userBody->isKinematic());
    EXPECT_EQ(ball->tableSideName, "AiSideTable");

    // A reset re-arms the bat for the next serve.
    ball->Reset();
    EXPECT_TRUE(user->firstServe);
    EXPECT_TRUE(userCollider->isTrigger());
    EXPECT_FALSE(userBody->isKinematic());
}

TEST_F(BallTest, AServedBallThatOnlyMeetsTheFloorScoresByThePreviousRally) {
    ball->batStatus = "ubat";
    ball->tableSideName = "UserSideTable";
    ball->Serve(&userObj->transform());
    ballTouches(*wall);
    ballTouches(*wall);
    // The serve leaves both marks standing. With no new bounce, the old "UserSideTable" still
    // decides, and the player loses the point.
    EXPECT_EQ(AiBat::points, 1);
    EXPECT_EQ(UserBat::points, 0);
}

}  // namespace
}  // namespace legacy_test
