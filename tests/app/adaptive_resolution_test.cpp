// The picture steps down while frames run long and back up when there is time to spare; a few
// slow frames among fast ones change nothing.
#include "app/adaptive_resolution.h"

#include <gtest/gtest.h>

#include <vector>

using app::AdaptiveResolution;
using Q = engine::GlRenderer::ShadowQuality;

namespace {

constexpr double kBudget = 1000.0 / 60.0;

TEST(AdaptiveResolution, StepsDownThroughScaleThenShadowsAndBackUp) {
    std::vector<AdaptiveResolution::Picture> applied;
    AdaptiveResolution adaptive(
        [&](const AdaptiveResolution::Picture& p) { applied.push_back(p); });
    // 20 ms is 1.2 times the budget, which moves one step at a time. The 2000 frames go on long
    // after the last step, so a callback repeated at the bottom would show in the count.
    for (int i = 0; i < 2000; ++i) adaptive.frameDone(20.0, kBudget);
    ASSERT_EQ(applied.size(), 6u) << "once a step, never past the cheapest";
    // Entry i is the picture of step i + 1, because the starting step 0 is not reported to the
    // callback.
    const float scales[] = {0.875f, 0.75f, 0.625f, 0.5f, 0.5f, 0.5f};
    const Q shadows[] = {Q::Soft, Q::Soft, Q::Soft, Q::Soft, Q::Hard, Q::Off};
    for (std::size_t i = 0; i < applied.size(); ++i) {
        EXPECT_FLOAT_EQ(applied[i].renderScale, scales[i]) << i;
        EXPECT_EQ(applied[i].shadows, shadows[i]) << i;
    }

    applied.clear();
    for (int i = 0; i < 2000; ++i) adaptive.frameDone(4.0, kBudget);
    ASSERT_EQ(applied.size(), 6u);
    EXPECT_EQ(applied[0].shadows, Q::Hard) << "the shadows come back first";
    EXPECT_EQ(applied.back(), AdaptiveResolution::pictureAt(0));
    EXPECT_EQ(adaptive.step(), 0);
}

// Short frames that keep many cores busy (a software renderer's threads) cost their CPU time
// shared over two cores; up to that share they cost only their wall time.
TEST(AdaptiveResolution, FramesThatBurnSeveralCoresStepDownThoughTheyEndInTime) {
    AdaptiveResolution burning(nullptr);
    // 40 ms of CPU time over two cores is 20 ms, above the budget although the wall time is 8 ms.
    for (int i = 0; i < 200; ++i) burning.frameDone(8.0, kBudget, 40.0);
    EXPECT_GT(burning.step(), 0);
    AdaptiveResolution sharing(nullptr);
    // 19.2 ms of CPU time over two cores is 9.6 ms, about 58 % of the budget.
    for (int i = 0; i < 200; ++i) sharing.frameDone(8.0, kBudget, 2.0 * 8.0 * 1.2);
    EXPECT_EQ(sharing.step(), 0) << "under 85 % of the budget per core of the share";
}

TEST(AdaptiveResolution, FramesFarOverTheBudgetStepTwoAtATime) {
    std::vector<int> steps;
    AdaptiveResolution adaptive(nullptr);
    for (int i = 0; i < 400; ++i) {
        adaptive.frameDone(40.0, kBudget);
        // Records changes only, so the leading 0 in the expected list also shows that one slow
        // frame moves nothing.
        if (steps.empty() || steps.back() != adaptive.step()) steps.push_back(adaptive.step());
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 4, 6}));
}

// A scene's first frames build it and compile its shaders: slow, and no measure of the picture.
// Left out, at the start and at each new scene, they change nothing; frames that stay slow still
// step down once past them.
TEST(AdaptiveResolution, AScenesSlowFirstFramesDoNotStepThePictureDown) {
    AdaptiveResolution adaptive(nullptr);
    adaptive.startAt(0);
    const auto start = [&adaptive](double firstMs) {
        for (int i = 0; i < AdaptiveResolution::kStartFrames; ++i)
            adaptive.frameDone(firstMs, kBudget);
        for (int i = 0; i < 400; ++i) adaptive.frameDone(10.0, kBudget);
    };
    adaptive.followScene("MainMenu");
    start(60.0);
    EXPECT_EQ(adaptive.step(), 0) << "the run's start";
    adaptive.followScene("GamePlay");
    start(60.0);
    EXPECT_EQ(adaptive.step(), 0) << "a new scene's start";
    adaptive.followScene("GamePlay");  // the same scene: judged on
    for (int i = 0; i < 400; ++i) adaptive.frameDone(20.0, kBudget);
    EXPECT_GT(adaptive.step(), 0) << "slow beyond the start";
}

TEST(AdaptiveResolution, AFewSlowFramesOrAComfortableLoadChangeNothing) {
    int changes = 0;
    AdaptiveResolution adaptive([&](const AdaptiveResolution::Picture&) { ++changes; });
    // One 40 ms frame in ten gives a mean of 13 ms, 78 % of the budget. Counting callbacks also
    // catches a step down that is later undone.
    for (int i = 0; i < 3000; ++i) adaptive.frameDone(i % 10 == 0 ? 40.0 : 10.0, kBudget);
    EXPECT_EQ(changes, 0);
}

// A machine whose frames' CPU time lands about the line decides once: a picture that has held
// needs CPU time clearly over the line to step down (late frames still step down at once), and one
// stepped up to that cannot be held is not tried again, so the picture does not flip back and
// forth from run to run or within one.
TEST(AdaptiveResolution, FramesNearTheLineGetAMarginAndDoNotFlip) {
    int changes = 0;
    AdaptiveResolution held([&](const AdaptiveResolution::Picture&) { ++changes; });
    const double work = 0.4 * kBudget;  // short frames that keep several cores busy
    const auto cpu = [](double share) { return share * kBudget * AdaptiveResolution::kCpuShare; };
    for (int i = 0; i < 200; ++i) held.frameDone(work, kBudget, cpu(0.8));
    ASSERT_EQ(held.step(), 0);
    // Windows of 20 frames either side of the line, but under the settled one.
    for (int i = 0; i < 4000; ++i) held.frameDone(work, kBudget, cpu((i / 20) % 2 ? 0.92 : 0.8));
    EXPECT_EQ(changes, 0);
    // Clearly over: it steps down.
    for (int i = 0; i < 40; ++i) held.frameDone(work, kBudget, cpu(1.1));
    EXPECT_EQ(held.step(), 1);
    // Frames that end late step down from a held picture as before.
    AdaptiveResolution late(nullptr);
    for (int i = 0; i < 200; ++i) late.frameDone(0.8 * kBudget, kBudget);
    for (int i = 0; i < 40; ++i) late.frameDone(0.9 * kBudget, kBudget);
    EXPECT_EQ(late.step(), 1);

    // Full scale costs 90 % of the budget, the next step 45 %: down, up once, down, and there.
    std::vector<int> steps;
    AdaptiveResolution swinging(nullptr);
    for (int i = 0; i < 4000; ++i) {
        swinging.frameDone(swinging.step() == 0 ? 0.9 * kBudget : 0.45 * kBudget, kBudget);
        if (steps.empty() || steps.back() != swinging.step()) steps.push_back(swinging.step());
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 0, 1}));
}

// A software renderer starts at the scale its cores can shade, so two cores do not spend the first
// seconds on late frames; a GPU starts at the full picture.
TEST(AdaptiveResolution, ASoftwareRendererStartsAtTheScaleItsCoresCanShade) {
    const struct {
        bool software;
        int cores;
        long pixels;
        int step;
    } cases[] = {{false, 1, 1920 * 1080, 0}, {true, 15, 1280 * 720, 0},
                 {true, 4, 1280 * 720, 0},   {true, 2, 1280 * 720, 3},
                 {true, 1, 1280 * 720, 4},   {true, 15, 800 * 600, 0},
                 {true, 2, 800 * 600, 0},    {true, 0, 800 * 600, 3},
                 {true, 2, 3840 * 2160, 4},  {true, 2, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AdaptiveResolution::startingStep(c.software, c.cores, c.pixels), c.step)
            << c.software << " " << c.cores << " cores " << c.pixels << " pixels";

    std::vector<AdaptiveResolution::Picture> applied;
    AdaptiveResolution adaptive(
        [&](const AdaptiveResolution::Picture& p) { applied.push_back(p); });
    adaptive.startAt(3);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], AdaptiveResolution::pictureAt(3));
    for (int i = 0; i < 2000; ++i) adaptive.frameDone(4.0, kBudget);
    EXPECT_EQ(adaptive.step(), 0) << "a fast machine climbs back to the full picture";
}

TEST(AdaptiveResolution, FixedModesHoldTheirPictureWhateverTheFrameTimes) {
    std::vector<AdaptiveResolution::Picture> applied;
    AdaptiveResolution adaptive(
        [&](const AdaptiveResolution::Picture& p) { applied.push_back(p); });
    adaptive.setMode(AdaptiveResolution::Mode::Low);
    ASSERT_EQ(applied.size(), 1u) << "applied at once, not at the next judgement";
    EXPECT_EQ(applied[0], AdaptiveResolution::pictureAt(AdaptiveResolution::kSteps - 1));
    for (int i = 0; i < 1000; ++i) adaptive.frameDone(2.0, kBudget);
    EXPECT_EQ(applied.size(), 1u) << "fast frames do not lift a fixed low picture";

    adaptive.setMode(AdaptiveResolution::Mode::High);
    EXPECT_EQ(applied.back(), AdaptiveResolution::pictureAt(0));
    for (int i = 0; i < 1000; ++i) adaptive.frameDone(40.0, kBudget);
    EXPECT_EQ(adaptive.step(), 0) << "slow frames do not lower a fixed high picture";

    adaptive.setMode(AdaptiveResolution::Mode::Automatic);
    for (int i = 0; i < 200; ++i) adaptive.frameDone(40.0, kBudget);
    EXPECT_GT(adaptive.step(), 0) << "automatic follows the frame times again";
}

}  // namespace
