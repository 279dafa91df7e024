// The legacy scene as shipped, headless, with the autoplay player at the near bat: it loads, and
// plays an endless rally in which both sides score and every rally comes to an end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "legacy/ai_bat.h"
#include "legacy/register.h"
#include "legacy/rozed_ozarav_ball.h"
#include "legacy/user_bat.h"
#include "match/autoplay_player.h"
#include "match/register.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/particle_quads.h"
#include "platform/render/render_world.h"
#include "platform/ui/text.h"
#include "util/register.h"

namespace {

TEST(LegacyScene, AutoplayRallyScoresForBothSidesAndNeverStalls) {
    engine::registerPhysicsComponents();
    engine::registerDrawingComponents();
    engine::registerParticleComponents();
    engine::registerUiComponents();
    registerMatchComponents();
    registerLegacyComponents();
    registerUtilComponents();
    engine::log::setEnabled(false);  // a serve logs a line each time

    engine::Runtime rt(engine::Runtime::Options{.seed = 5, .headless = true});
    rt.setAssetRoot(std::filesystem::path(TT_SOURCE_DIR) / "assets");
    engine::PhysicsWorld::install(rt);
    ASSERT_TRUE(rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"));
    ASSERT_TRUE(rt.loadScene("RozedOzarav"));
    rt.frame(1.0f / 60.0f);
    ASSERT_EQ(rt.sceneName(), "RozedOzarav");
    auto* autoplay = rt.findComponent<AutoplayPlayer>();
    ASSERT_NE(autoplay, nullptr);
    autoplay->setEnabled(true);
    auto* ball = rt.findComponent<RozedOzaravBall>();
    ASSERT_NE(ball, nullptr);

    // A rally that ends in neither way would leave the reset count standing.
    double lastReset = 0.0, longestRally = 0.0;
    int resets = ball->resets();
    for (int frame = 0; frame < 60 * 90; ++frame) {
        rt.frame(1.0f / 60.0f);
        if (ball->resets() != resets) {
            resets = ball->resets();
            longestRally = std::max(longestRally, rt.time().time - lastReset);
            lastReset = rt.time().time;
        }
    }
    longestRally = std::max(longestRally, rt.time().time - lastReset);
    engine::log::setEnabled(true);
    EXPECT_GT(UserBat::points, 0);
    EXPECT_GT(AiBat::points, 0);
    EXPECT_GT(resets, 5);
    EXPECT_LT(longestRally, 30.0) << "a rally stalled";
}

}  // namespace
