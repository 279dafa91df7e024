// Spin in pro mode: the flight model (topspin dips the ball short, backspin floats it long, by
// what the lift gives), the physics flying a spinning ball as the model says, and the bounce's
// kick and check. The player's pro stroke: aim, pace and spin from the paddle's motion.
#include <cmath>
#include <string>

#include "match/course_aid.h"
#include "match/pro_play.h"
#include "match_fixture.h"
#include "state/settings.h"

namespace match_test {
namespace {

using pro_play::Table;

// The table of the match scene, without drag, so that a closed form can check the flight.
Table plainTable() {
    Table t;
    t.drag = 0.0f;
    return t;
}

// Where a ball launched from behind the near end at (0, 1.5, -3.0) with velocity `v` lands.
float landingZ(const Table& t, Vec3 v, Vec3 spin) {
    Vec3 where{0.0f};
    EXPECT_TRUE(pro_play::landing(t, {0.0f, 1.5f, -3.0f}, v, spin, where));
    return where.z;
}

// The same flight in closed form: the lift of a ball moving mostly along z with topspin `w`
// (about x) is a vertical acceleration of about -kMagnus·w·vz, worn off with the spin.
float closedFormZ(const Table& t, Vec3 v, float w) {
    const float top = t.top + t.ballRadius;
    // The spin's mean over a flight of about 0.6 s.
    const float mean = w * (1.0f - 0.3f * pro_play::kSpinDecay);
    const float a = t.gravity - pro_play::kMagnus * mean * v.z;
    const float dy = 1.5f - top;
    const float time = (-v.y - std::sqrt(v.y * v.y - 2.0f * a * dy)) / a;
    return -3.0f + v.z * time;
}

TEST(SpinFlight, TopspinLandsShorterBackspinLongerByWhatTheLiftGives) {
    const Table t = plainTable();
    const Vec3 v{0.0f, 2.0f, 7.0f};
    const float flat = landingZ(t, v, Vec3(0.0f));
    EXPECT_NEAR(flat, closedFormZ(t, v, 0.0f), 0.02f) << "the stepped flight is the parabola";
    for (float share : {0.5f, 0.25f}) {
        const Vec3 top = pro_play::topspinFor(share, 1.0f);
        const Vec3 back = pro_play::topspinFor(-share, 1.0f);
        const float topZ = landingZ(t, v, top), backZ = landingZ(t, v, back);
        EXPECT_LT(topZ, flat - 0.1f * share) << "share " << share;
        EXPECT_GT(backZ, flat + 0.1f * share) << "share " << share;
        // The lift's along-the-table part (spin × vy) is left out of the closed form: a few
        // per cent of the shift.
        const float expectTop = closedFormZ(t, v, top.x) - flat;
        const float expectBack = closedFormZ(t, v, back.x) - flat;
        EXPECT_NEAR(topZ - flat, expectTop, std::abs(expectTop) * 0.15f) << "share " << share;
        EXPECT_NEAR(backZ - flat, expectBack, std::abs(expectBack) * 0.15f) << "share " << share;
    }
    // Sidespin curves the ball sideways, and not along.
    const float side = pro_play::kSpinFull * 0.6f;
    Vec3 where{0.0f};
    ASSERT_TRUE(pro_play::landing(t, {0.0f, 1.5f, -3.0f}, v, {0.0f, side, 0.0f}, where));
    EXPECT_GT(std::abs(where.x), 0.1f);
    EXPECT_NEAR(where.z, flat, 0.05f);
}

TEST(SpinFlight, ALaunchForASpunBallLandsItOnItsMark) {
    const Table t = [] {
        Table s;
        s.drag = 0.2f;
        return s;
    }();
    const Vec3 from{0.3f, 1.45f, -4.0f};
    for (float share : {-1.0f, 0.0f, 1.0f}) {
        for (float x : {-1.5f, 0.0f, 1.5f}) {
            const Vec3 spin = pro_play::topspinFor(share, 1.0f) + Vec3(0.0f, 20.0f * x, 0.0f);
            const Vec3 launch = pro_play::launchToLand(t, from, x, 2.0f, 9.0f, 2.1f, spin);
            Vec3 where{0.0f};
            ASSERT_TRUE(pro_play::landing(t, from, launch, spin, where)) << share << " " << x;
            EXPECT_NEAR(where.x, x, 0.05f) << share;
            EXPECT_NEAR(where.z, 2.0f, 0.05f) << share;
            // Over the net with room: the height where it crosses z = 0.
            Vec3 at{0.0f};
            float seconds = 0.0f;
            ASSERT_TRUE(pro_play::crossing(t, from, launch, 0.0f, at, seconds, 2.5f, spin));
            EXPECT_GT(at.y, t.netClearance() - 0.01f) << share << " " << x;
        }
    }
}

TEST(SpinFlight, TopspinKicksOnAndLowBackspinChecksAndSitsUp) {
    const Vec3 in{0.0f, 3.0f, -8.0f};  // just bounced, rising, toward the player
    Vec3 top = in, back = in, flat = in;
    Vec3 topSpin = pro_play::topspinFor(1.0f, -1.0f), backSpin = pro_play::topspinFor(-1.0f, -1.0f);
    Vec3 none{0.0f};
    pro_play::spinBounce(top, topSpin);
    pro_play::spinBounce(back, backSpin);
    pro_play::spinBounce(flat, none);
    EXPECT_EQ(flat, in);
    EXPECT_LT(top.z, in.z * 1.25f) << "faster on";
    EXPECT_LT(top.y, in.y * 0.8f) << "lower";
    EXPECT_GT(back.z, in.z * 0.75f) << "checked";
    EXPECT_GT(back.y, in.y * 1.2f) << "sits up";
    EXPECT_LT(glm::length(topSpin), pro_play::kSpinFull) << "the table takes some spin";
}

// ---- the physics, in the match

class SpinMatch : public MatchTest {
  protected:
    bool proMatch() const override { return true; }

    struct Landing {
        std::string on;
        Vec3 at{0.0f};
    };
    // Flies the ball until it first touches a table half or a "Wall" (two seconds at most).
    Landing fly() {
        if (!seen_) seen_ = &ballObj->addComponent<FirstContact>();
        seen_->on.clear();
        for (int i = 0; i < 120 && seen_->on.empty(); ++i) rt.frame(1.0f / 60.0f);
        return {seen_->on, seen_->at};
    }

  private:
    struct FirstContact : engine::Component {
        std::string on;
        Vec3 at{0.0f};
        void onCollisionBegin(const engine::Collision& c) override {
            if (on.empty() && c.object &&
                (c.object->compareTag("Wall") || c.object->name() == "UserSideTable" ||
                 c.object->name() == "AiSideTable")) {
                on = c.object->name();
                at = transform().position();
            }
        }
    };
    FirstContact* seen_ = nullptr;
};

TEST_F(SpinMatch, ThePhysicsFliesASpunBallAsTheModelSays) {
    const Table t = pro_play::readTable(rt, ballObj);
    for (float share : {-1.0f, 0.0f, 1.0f}) {
        ball->Reset();
        ball->batStatus = "ubat";
        const Vec3 from{0.2f, 1.45f, -3.9f};
        const Vec3 spin = pro_play::topspinFor(share, 1.0f);
        const Vec3 launch = pro_play::launchToLand(t, from, 0.5f, 1.8f, 9.0f, 2.1f, spin);
        Vec3 predicted{0.0f};
        ASSERT_TRUE(pro_play::landing(t, from, launch, spin, predicted));
        ballObj->transform().setPosition(from);
        ballBody->setUseGravity(true);
        ballBody->setVelocity(launch);
        ball->spin = spin;
        const Landing landed = fly();
        ASSERT_EQ(landed.on, "AiSideTable") << "share " << share;
        // The contact is reported where the step that reached the table left the ball.
        EXPECT_NEAR(landed.at.x, predicted.x, 0.1f) << "share " << share;
        EXPECT_NEAR(landed.at.z, predicted.z, 0.15f) << "share " << share;
    }
}

TEST_F(SpinMatch, TheBounceKicksATopspinBallOnAndChecksABackspinOne) {
    // The match's lively table and ball.
    engine::PhysicsMaterial bouncy;
    bouncy.bounciness = 0.8f;
    ballCollider->setMaterial(bouncy);
    userTable->getComponent<engine::BoxCollider>()->setMaterial(bouncy);
    float forward[2] = {0.0f, 0.0f}, rise[2] = {0.0f, 0.0f};
    for (int i = 0; i < 2; ++i) {
        ball->Reset();
        ball->batStatus = "abat";
        ballObj->transform().setPosition({0.0f, 1.4f, -1.0f});
        ballBody->setUseGravity(true);
        ballBody->setVelocity({0.0f, -2.0f, -7.0f});
        ball->spin = pro_play::topspinFor(i == 0 ? 1.0f : -1.0f, -1.0f);
        const Landing landed = fly();
        ASSERT_EQ(landed.on, "UserSideTable");
        rt.frame(1.0f / 60.0f);
        forward[i] = -ballBody->velocity().z;
        rise[i] = ballBody->velocity().y;
    }
    EXPECT_GT(forward[0], forward[1] * 1.25f)
        << "topspin " << forward[0] << ", backspin " << forward[1];
    EXPECT_LT(rise[0], rise[1]) << "topspin stays low, backspin sits up";
}

TEST_F(SpinMatch, TheCourseAidMarksWhereTheSpunBallWillBounce) {
    auto& aidObj = rt.createObject("CourseAid");
    auto& aid = aidObj.addComponent<CourseAid>();
    aid.ball = ballObj->ref();
    Settings::Instance().courseAid(true);
    rt.frame(1.0f / 60.0f);
    const Table t = pro_play::readTable(rt, ballObj);
    for (float share : {-0.8f, 0.0f, 0.8f}) {
        ball->Reset();
        ball->batStatus = "abat";
        const Vec3 from{0.4f, 1.5f, 4.2f};
        const Vec3 spin = pro_play::topspinFor(share, -1.0f) + Vec3(0.0f, 30.0f * share, 0.0f);
        ballObj->transform().setPosition(from);
        ballBody->setUseGravity(true);
        ballBody->setVelocity(pro_play::launchToLand(t, from, -0.6f, -2.0f, 9.0f, 2.1f, spin));
        ball->spin = spin;
        rt.frame(1.0f / 60.0f);
        Vec3 marked{0.0f};
        ASSERT_TRUE(aid.predict(marked)) << "share " << share;
        EXPECT_NEAR(aidObj.transform().position().x, marked.x, 1e-4f);
        const Landing landed = fly();
        ASSERT_EQ(landed.on, "UserSideTable") << "share " << share;
        EXPECT_NEAR(landed.at.x, marked.x, 0.1f) << "share " << share;
        EXPECT_NEAR(landed.at.z, marked.z, 0.15f) << "share " << share;
    }
    Settings::Instance().courseAid(false);
}

// ---- the player's pro stroke

struct AimCase {
    const char* label;
    Vec3 motion;  // the paddle's lead in the table's plane
    float minX, maxX;
};

class ProShotAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(ProShotAim, TheDragsLinePlacesTheBall) {
    const AimCase& c = GetParam();
    const auto shot = Human_Player::proShot(c.motion, {0.0f, 1.45f, -4.0f}, 1.9f);
    ASSERT_FALSE(shot.block);
    EXPECT_GE(shot.x, c.minX);
    EXPECT_LE(shot.x, c.maxX);
    EXPECT_GT(shot.z, 0.5f);
    EXPECT_LT(shot.z, 3.5f) << "within the table unless rushed";
}

INSTANTIATE_TEST_SUITE_P(
    Pro, ProShotAim,
    ::testing::Values(AimCase{"TowardTheLeftCorner", {-0.1f, 0.0f, 0.3f}, -1.61f, -1.0f},
                      AimCase{"Straight", {0.0f, 0.0f, 0.3f}, -0.01f, 0.01f},
                      AimCase{"TowardTheRightCorner", {0.1f, 0.0f, 0.3f}, 1.0f, 1.61f},
                      AimCase{"Across", {0.3f, 0.0f, 0.0f}, 1.59f, 1.61f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProShot, PaceDepthAndSpinFollowTheDrag) {
    const Vec3 ball{0.0f, 1.45f, -4.0f};
    EXPECT_TRUE(Human_Player::proShot({0.0f, 0.0f, 0.03f}, ball, 1.9f).block) << "held still";
    float pace = 0.0f, depth = 0.0f;
    for (float lead : {0.1f, 0.2f, 0.3f, 0.4f}) {
        const auto shot = Human_Player::proShot({0.0f, 0.0f, lead}, ball, 1.9f);
        EXPECT_GT(shot.pace, pace) << lead;
        EXPECT_GT(shot.z, depth) << lead;
        EXPECT_EQ(shot.rushed, 0.0f) << lead;
        pace = shot.pace;
        depth = shot.z;
        EXPECT_GT(pro_play::topspinShare(shot.spin, {0.0f, 0.0f, 1.0f}), 0.0f) << "up: topspin";
        const auto back = Human_Player::proShot({0.0f, 0.0f, -lead}, ball, 1.9f);
        EXPECT_LT(pro_play::topspinShare(back.spin, {0.0f, 0.0f, 1.0f}), 0.0f) << "down: backspin";
    }
    const auto rushed = Human_Player::proShot({0.0f, 0.0f, 1.2f}, ball, 1.9f);
    EXPECT_GT(rushed.rushed, 1.0f);
    EXPECT_GT(rushed.z, 3.5f) << "a rushed stroke goes long";
}

}  // namespace
}  // namespace match_test
