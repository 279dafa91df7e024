// The match harness on the shipped match scene, in process: what it does when a rally or the
// whole run can no longer go on.
#include "app/match_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/autoplay_switch.h"
#include "app/game_app.h"
#include "match/ping_pong_ball.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

namespace {

// One match of the autoplay player against the computer, on level 1.
class HarnessRun : public ::testing::Test {
  protected:
    void SetUp() override {
        app::registerComponents();
        rt.setAssetRoot(app::findAssetRoot());
        engine::PhysicsWorld::install(rt);
        rt.setService(std::make_shared<engine::AudioSystem>());
        rt.addStage(&harness);
        autoplay.on = true;
        rt.addStage(&autoplay);
        ASSERT_TRUE(rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"));
        ASSERT_TRUE(rt.loadScene("GamePlay"));
        ball = rt.findComponent<PingPong_Ball>();
        ASSERT_TRUE(ball);
    }
    void TearDown() override {
        rt.removeStage(&autoplay);
        rt.removeStage(&harness);
    }
    // Frames until `done` holds or `seconds` of game time have passed; false on the time limit.
    template <class Done>
    bool runUntil(Done done, double seconds) {
        const double end = rt.time().time + seconds;
        while (!done() && !rt.quitRequested() && rt.time().time < end) rt.frame(1.0f / 60.0f);
        return done();
    }
    engine::Vec3 ballAt() const { return ball->transform().position(); }

    engine::Runtime rt{{1, true}};
    app::MatchHarness harness{1, 0, 1};
    app::AutoplaySwitch autoplay;
    PingPong_Ball* ball = nullptr;
};

TEST_F(HarnessRun, ABallAtRestWithNoServeIsAStuckRallyAfterFiveSeconds) {
    // The first serve is on its way over the table.
    ASSERT_TRUE(runUntil([&] { return harness.finish(rt).playerServes.total > 0; }, 20.0));
    ASSERT_TRUE(runUntil([&] { return ballAt().z > 0.5f; }, 5.0)) << "the serve never left";
    const int resets = ball->resets();
    // Held in the air where no paddle can move it: the rally can never be decided.
    auto* body = ball->object().getComponent<engine::RigidBody>();
    ASSERT_TRUE(body);
    body->setKinematic(true);
    ball->transform().setPosition({0.0f, 2.0f, 2.0f});
    runUntil([] { return false; }, 4.5);
    EXPECT_EQ(harness.finish(rt).stuckRallies, 0) << "4.5 s at rest is not yet stuck";
    runUntil([&] { return ball->resets() > resets; }, 1.0);
    EXPECT_EQ(harness.finish(rt).stuckRallies, 1);
    EXPECT_GT(ball->resets(), resets) << "a stuck rally starts again from a serve";
    EXPECT_FALSE(rt.quitRequested()) << rt.quitMessage();
}

TEST_F(HarnessRun, ABallNoLongerAtAFinitePlaceEndsTheRun) {
    rt.frame(1.0f / 60.0f);
    const engine::Vec3 was = ballAt();
    // Checked as the harness does after a frame, without a physics step on a broken body.
    ball->transform().setPosition({std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f});
    harness.draw(rt);
    ball->transform().setPosition(was);
    ASSERT_TRUE(rt.quitRequested());
    EXPECT_EQ(rt.exitStatus(), 1);
    EXPECT_NE(rt.quitMessage().find("finite"), std::string::npos) << rt.quitMessage();
    EXPECT_EQ(harness.finish(rt).unfinished, 1);
}

TEST_F(HarnessRun, AGamePausedForGoodEndsTheRun) {
    rt.frame(1.0f / 60.0f);
    rt.setTimeScale(0.0f);
    // Five minutes of frames and a little more, none of them moving game time on.
    for (int i = 0; i < 5 * 60 * 60 + 120 && !rt.quitRequested(); ++i) {
        rt.setTimeScale(0.0f);
        rt.frame(1.0f / 60.0f);
    }
    ASSERT_TRUE(rt.quitRequested());
    EXPECT_EQ(rt.exitStatus(), 1);
    EXPECT_NE(rt.quitMessage().find("paused"), std::string::npos) << rt.quitMessage();
}

}  // namespace
