// The legacy net (the struck ball into its volume, the disarm, the delayed reset) and the camera
// (the sideways window, the score texts).
#include "legacy_fixture.h"
#include "platform/ui/text.h"

namespace legacy_test {
namespace {

class NetTest : public LegacyTest {
  protected:
    void intoNet() {
        ballObj->transform().setPosition({0.5f, 1.15f, 0.0f});
        ballBody->setUseGravity(true);
        ballBody->setVelocity({1.0f, 0.0f, 8.0f});
        net->onTriggerEnter(*ballObj->getComponent<engine::Collider>());
    }
};

TEST_F(NetTest, AStruckBallIntoTheNetScoresForTheOtherSideOnce) {
    struct Case {
        const char* hitter;
        float direction;  // along the net's forward axis
        int player, computer;
    };
    const Case cases[] = {{"abat", 1.0f, 1, 0}, {"ubat", -1.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitter);
        UserBat::points = 0;
        AiBat::points = 0;
        CameraFollow::userPoints = "0";
        CameraFollow::aiPoints = "0";
        ball->batStatus = c.hitter;
        ball->groundCount = 1;
        intoNet();
        EXPECT_FALSE(net->getCollision);
        EXPECT_TRUE(near(ballBody->velocity(),
                         netObj->transform().forward() * (c.direction * 5.0f / kBallMass)));
        EXPECT_EQ(UserBat::points, c.player);
        EXPECT_EQ(AiBat::points, c.computer);
        EXPECT_EQ(CameraFollow::userPoints, std::to_string(c.player));
        EXPECT_EQ(CameraFollow::aiPoints, std::to_string(c.computer));

        // Disarmed: a second entry awards nothing and does not touch the ball.
        intoNet();
        EXPECT_EQ(UserBat::points + AiBat::points, 1);
        EXPECT_TRUE(near(ballBody->velocity(), {1.0f, 0.0f, 8.0f}));

        // A second later the rally starts again and the net is armed. Meanwhile the ball is held
        // where it is, so that nothing else can end the rally.
        for (int i = 0; i < 70; ++i) {
            if (!net->getCollision) {
                ballObj->transform().setPosition({0.5f, 1.15f, 0.0f});
                ballBody->setVelocity({0.0f, 0.0f, 0.0f});
            }
            rt.frame(1.0f / 60.0f);
        }
        EXPECT_TRUE(net->getCollision);
        EXPECT_TRUE(near(ballObj->transform().position(), kServeSpot));
        EXPECT_FALSE(ballBody->useGravity());
        EXPECT_EQ(ball->groundCount, 1) << "the net leaves the wall count as it was";
    }
}

TEST_F(NetTest, UnstruckBallsAndOtherObjectsPassFreely) {
    intoNet();  // no stroke yet
    EXPECT_TRUE(net->getCollision);
    EXPECT_EQ(UserBat::points + AiBat::points, 0);
    auto& box = staticBox("Box", {9.0f, 9.0f, 9.0f}, {0.1f, 0.1f, 0.1f});
    box.setTag("Untagged");
    net->onTriggerEnter(*box.getComponent<engine::Collider>());
    EXPECT_TRUE(net->getCollision);
}

TEST_F(NetTest, ANewerRallyIsLeftAloneByTheNetsReset) {
    ball->batStatus = "ubat";
    intoNet();
    // The knocked ball ends the rally on the floor before the net's second is up; the next
    // serve is in the air when the net's routine runs.
    ballTouches(*wall);
    ballTouches(*wall);
    ball->Serve(&userObj->transform());
    const Vec3 served = ballBody->velocity();
    for (int i = 0; i < 70; ++i) {
        ballBody->setVelocity(served);  // hold the serve in flight, away from everything
        ballObj->transform().setPosition({-6.0f, 6.0f, 0.0f});
        rt.frame(1.0f / 60.0f);
    }
    EXPECT_TRUE(net->getCollision);
    EXPECT_TRUE(ballBody->useGravity()) << "the serve was not cut short";
}

TEST_F(LegacyTest, CameraFollowsThePlayersBatInsideItsWindow) {
    EXPECT_EQ(CameraFollow::userPoints, "0");
    struct Case {
        float batX;
        float cameraX;  // after one frame of 0.1 s from x = 0 (t = 0.1 * 3)
    };
    const Case cases[] = {
        {2.9f, 0.87f}, {-2.9f, -0.87f}, {3.0f, 0.0f}, {-3.0f, 0.0f}, {1.0f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batX);
        cameraObj->transform().setPosition({0.0f, 3.2f, -8.6f});
        userObj->transform().setPosition({c.batX, 1.45f, -6.0f});
        rt.frame(0.1f);
        EXPECT_TRUE(near(cameraObj->transform().position(), {c.cameraX, 3.2f, -8.6f}, 1e-4f));
    }
    // A bat that is gone leaves the camera where it is.
    userObj->destroy();
    rt.frame(0.1f);
    rt.frame(0.1f);
    EXPECT_TRUE(near(cameraObj->transform().position(), {0.3f, 3.2f, -8.6f}));
}

TEST_F(LegacyTest, CameraLabelsShowTheScoreTexts) {
    auto& label = rt.createObject("Score").addComponent<engine::Text>();
    camera->userLabel = label.refAs<engine::Text>();
    legacyScore(true, rt);
    legacyScore(true, rt);
    rt.frame(1.0f / 60.0f);
    EXPECT_EQ(label.text, "2");
    EXPECT_EQ(CameraFollow::aiPoints, "0");
}

}  // namespace
}  // namespace legacy_test
