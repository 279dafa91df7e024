// The legacy bats: the player's serve through the trigger and its strokes, the computer's tracking
// and returns, and what both do without a hit effect or a contact point.
#include "legacy_fixture.h"

namespace legacy_test {
namespace {

class BatsTest : public LegacyTest {
  protected:
    // The player's bat strikes the ball at `contact`, standing `shift` further along x than at
    // the ball's last bounce on the player's half.
    void userStroke(float shift, Vec3 contact) {
        rallyUnderway();
        userObj->transform().setPosition({0.3f, 1.45f, -4.6f});
        user->RegisterSpin();
        userObj->transform().setPosition({0.3f + shift, 1.45f, -4.6f});
        ballBody->setVelocity({0.5f, -1.0f, -9.0f});
        user->onCollisionBegin(contactWith(*ballObj, {contact}));
    }
};

TEST_F(BatsTest, PlayerStrokeImpulsesFollowTheSwingAndTheBallsHeight) {
    struct Case {
        float shift;
        float contactY;
        float side;  // expected sideways impulse along the bat's right axis
        float lift;
    };
    const Case cases[] = {
        {0.5f, 1.6f, 1.0f, 1.6f},    // 0.5 x 2
        {3.0f, 1.6f, 2.2f, 1.6f},    // clamped to 1.1
        {-3.0f, 1.6f, -2.2f, 1.6f},  // and on the other side
        {0.0f, 1.68f, 0.0f, 1.2f},   // a high ball gets less lift
        {0.0f, 1.67f, 0.0f, 1.6f},
    };
    userObj->transform().setEulerAngles({0.0f, 15.0f, 0.0f});  // its axes are not the world's
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        AiBat::move = false;
        ball->batStatus = "abat";
        const Vec3 contact{0.2f, c.contactY, -4.5f};
        userStroke(c.shift, contact);
        const engine::Transform& bat = userObj->transform();
        const Vec3 expected =
            (bat.forward() * 15.0f + bat.right() * c.side + Vec3(0.0f, c.lift, 0.0f)) / kBallMass;
        EXPECT_TRUE(near(ballBody->velocity(), expected));
        EXPECT_TRUE(near(ballObj->transform().position(), contact + Vec3(0.0f, 0.0f, 0.1f)));
        EXPECT_FALSE(ballBody->isKinematic());
        EXPECT_EQ(ball->batStatus, "ubat");
        EXPECT_TRUE(AiBat::move);
        EXPECT_FLOAT_EQ(ai->hitDirection, c.side / 2.0f);
    }
}

TEST_F(BatsTest, BeforeItsServeLandsThePlayersBatDoesNotStrike) {
    ballBody->setVelocity({0.0f, 0.0f, -5.0f});
    user->onCollisionBegin(contactWith(*ballObj, {{0.0f, 1.5f, -4.5f}}));
    EXPECT_TRUE(near(ballBody->velocity(), {0.0f, 0.0f, -5.0f}));
    EXPECT_EQ(ball->batStatus, "");
}

TEST_F(BatsTest, TheTriggerServesTheBallAndNothingElse) {
    auto& stranger = staticBox("Box", {9.0f, 9.0f, 9.0f}, {0.1f, 0.1f, 0.1f});
    user->onTriggerEnter(*stranger.getComponent<engine::Collider>());
    EXPECT_FALSE(ball->firstServe);

    user->onTriggerEnter(*ballObj->getComponent<engine::Collider>());
    EXPECT_TRUE(ball->firstServe);
    EXPECT_TRUE(ballBody->useGravity());
    EXPECT_EQ(ball->batTransform.get(), userObj);
}

TEST_F(BatsTest, APhysicalServeLandsAndTheRallyGoesOn) {
    // Through the physics: the bat moves into the resting ball, the serve lands on the far half.
    ballObj->transform().setEulerAngles({0.0f, 0.0f, 0.0f});
    for (int i = 0; i < 30 && !ball->firstServe; ++i) {
        userObj->transform().translate({0.0f, 0.0f, 0.05f});
        userObj->transform().setPosition(
            {kServeSpot.x, kServeSpot.y - 0.05f, userObj->transform().position().z});
        frames(1);
    }
    ASSERT_TRUE(ball->firstServe) << "the trigger never served";
    for (int i = 0; i < 120 && ball->firstServe; ++i) frames(1);
    EXPECT_FALSE(ball->firstServe);
    EXPECT_EQ(ball->tableSideName, "AiSideTable");
    EXPECT_FALSE(userCollider->isTrigger());
}

TEST_F(BatsTest, StrokesWithoutContactPointOrEffectStillHandTheTurnOn) {
    // No contact point: the ball is struck from where it is.
    rallyUnderway();
    user->p = {};
    ballObj->transform().setPosition({0.1f, 1.5f, -4.4f});
    ballBody->setKinematic(true);
    user->onCollisionBegin(contactWith(*ballObj, {}));
    EXPECT_TRUE(near(ballObj->transform().position(), {0.1f, 1.5f, -4.3f}));
    EXPECT_FALSE(ballBody->isKinematic());
    EXPECT_TRUE(AiBat::move);

    // An effect object without a particle renderer: the computer's return goes on too.
    aiEffect->setEnabled(false);
    ai->p = userTable->ref();
    ai->onCollisionBegin(contactWith(*ballObj, {}));
    EXPECT_FALSE(AiBat::move);
    EXPECT_EQ(ball->batStatus, "abat");
    EXPECT_TRUE(near(ballObj->transform().position(), {0.1f, 1.5f, -4.4f}));
}

TEST_F(BatsTest, AStrokeShowsItsTextureOnTheHitEffect) {
    rallyUnderway();
    ASSERT_EQ(userEffect->alive(), 0);
    user->onCollisionBegin(contactWith(*ballObj, {{0.0f, 1.5f, -4.5f}}));
    EXPECT_EQ(userEffect->firstMaterial().mainTexture, texture);
    EXPECT_GT(userEffect->alive(), 0);
    frames(40);  // longer than its lifetime
    EXPECT_EQ(userEffect->alive(), 0);
}

TEST_F(BatsTest, ComputerReturnDependsOnItsHeightAndItsEdge) {
    struct Case {
        float x, y;
        float up, back, f;
        bool damped;  // beyond ±1.7 the lateral value is damped and flipped
    };
    const Case cases[] = {
        {1.8f, 1.7f, 1.5f, 15.0f, 2.0f, true},   {-1.8f, 1.6f, 2.0f, 15.0f, 2.0f, true},
        {1.8f, 1.5f, 4.0f, 10.0f, 1.5f, true},   {1.7f, 1.55f, 2.0f, 15.0f, 2.0f, false},
        {-1.7f, 1.4f, 4.0f, 10.0f, 1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        AiBat::move = true;
        aiObj->transform().setPosition({c.x, c.y, kAiHome.z});
        aiObj->transform().setEulerAngles({0.0f, 0.0f, -10.0f * c.x});
        ai->hitDirection = 0.4f;
        ai->speed = 3.0f;  // every return sets 15 again
        const Vec3 contact{c.x, c.y - 0.2f, kAiHome.z - 0.05f};
        ai->onCollisionBegin(contactWith(*ballObj, {contact}));
        if (c.damped)
            EXPECT_FLOAT_EQ(ai->hitDirection, -0.2f);
        else
            EXPECT_FLOAT_EQ(std::fabs(ai->hitDirection), 0.4f);
        const engine::Transform& bat = aiObj->transform();
        const Vec3 expected = (Vec3(0.0f, c.up, 0.0f) - bat.forward() * c.back +
                               bat.right() * (ai->hitDirection * c.f)) /
                              kBallMass;
        EXPECT_TRUE(near(ballBody->velocity(), expected));
        EXPECT_TRUE(near(ballObj->transform().position(), contact - Vec3(0.0f, 0.0f, 0.1f)));
        EXPECT_FLOAT_EQ(ai->speed, 15.0f);
        EXPECT_FALSE(AiBat::move);
        EXPECT_EQ(ball->batStatus, "abat");
    }
}

TEST_F(BatsTest, TheRandomFlipAtTheEdgeGivesBothSigns) {
    aiObj->transform().setPosition({1.7f, 1.6f, kAiHome.z});
    int flipped = 0, kept = 0;
    for (int i = 0; i < 40; ++i) {
        ai->hitDirection = 0.5f;
        ai->onCollisionBegin(contactWith(*ballObj, {{1.7f, 1.4f, 4.5f}}));
        (ai->hitDirection < 0.0f ? flipped : kept) += 1;
    }
    EXPECT_GT(flipped, 5);
    EXPECT_GT(kept, 5);
}

TEST_F(BatsTest, ComputerTracksTheBallWhileItMayAndTiltsWithItsX) {
    AiBat::move = true;
    ballObj->transform().setPosition({1.0f, 1.9f, 2.0f});
    aiObj->transform().setPosition({0.0f, 1.55f, kAiHome.z});
    rt.frame(0.05f);  // t = 0.05 * 8 = 0.4
    EXPECT_TRUE(
        near(aiObj->transform().position(), {0.4f, 1.55f + 0.4f * 0.55f, kAiHome.z}, 1e-3f));

    // The tilt follows the x of the frame before the tracking step.
    rt.frame(0.0001f);
    EXPECT_NEAR(aiObj->transform().eulerAngles().z, 360.0f - 4.0f, 0.05f);

    // Out of reach, or not its turn: it stays.
    const struct {
        Vec3 start;
        bool move;
    } still[] = {{{4.0f, 1.6f, kAiHome.z}, true},
                 {{-4.0f, 1.6f, kAiHome.z}, true},
                 {{0.5f, 1.6f, kAiHome.z}, false}};
    for (const auto& c : still) {
        AiBat::move = c.move;
        aiObj->transform().setPosition(c.start);
        rt.frame(0.05f);
        EXPECT_TRUE(near(aiObj->transform().position(), c.start));
    }

    // Below its floor it is put back on it (and does not track in that frame).
    AiBat::move = true;
    aiObj->transform().setPosition({0.0f, 1.2f, kAiHome.z});
    rt.frame(0.05f);
    EXPECT_TRUE(near(aiObj->transform().position(), {0.0f, 1.4f, kAiHome.z}));

    ai->Reset();
    EXPECT_TRUE(near(aiObj->transform().position(), kAiHome));
    EXPECT_TRUE(AiBat::move);
}

}  // namespace
}  // namespace legacy_test
