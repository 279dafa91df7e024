/*
 * Feeds Runtime::frame hand-picked frame lengths and checks the clock read back through time(),
 * then the fixed steps handed to a FixedStepSystem. Scaling and the cap on long frames shape
 * deltaTime and the steps, while the unscaled values keep the raw length. The last test swaps the
 * step counter for a journal, because there the order of calls matters.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "support/recorder.h"

using namespace engine;

namespace {
struct CountingSteps : FixedStepSystem {
    int steps = 0;
    float lastDt = 0;
    void fixedStep(Runtime&, float dt) override {
        ++steps;
        lastDt = dt;
    }
};
}  // namespace

TEST(Time, ScaledUnscaledAndCap) {
    Runtime rt;
    rt.frame(0.1f);
    EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.1f);
    rt.setTimeScale(0.5f);
    rt.frame(0.1f);
    EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(rt.time().unscaledDeltaTime, 0.1f);
    rt.setTimeScale(1.0f);
    rt.frame(2.0f);  // a long hitch counts as at most a third of a second
    EXPECT_FLOAT_EQ(rt.time().deltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(rt.time().unscaledDeltaTime, 2.0f);
    rt.setTimeScale(0.0f);
    rt.frame(0.1f);
    EXPECT_EQ(rt.time().deltaTime, 0.0f);
    // The paused frame adds nothing, so the sum has three terms, with the 2 s hitch counted as
    // 1/3.
    EXPECT_NEAR(rt.time().time, 0.1 + 0.05 + 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(rt.time().unscaledTime, 2.3, 1e-6);
    EXPECT_EQ(rt.time().frameCount, 4);
}

TEST(Time, FixedStepsFollowScaledTime) {
    struct Case {
        float timeScale;
        float frame;
        int frames;
        int steps;
    } cases[] = {
        {1.0f, 1.0f / 60.0f, 60, 50},  // one second of frames: 50 steps of 0.02 s
        {1.0f, 0.02f, 50, 50},        {0.5f, 1.0f / 60.0f, 60, 25},
        {0.0f, 1.0f / 60.0f, 60, 0},  // paused: no step at all
        {1.0f, 0.3f, 1, 8},           // never more than 8 in one frame
    };
    for (const auto& c : cases) {
        // A new Runtime for each case keeps leftover time from one case out of the next.
        Runtime rt;
        CountingSteps steps;
        rt.setFixedStepSystem(&steps);
        rt.setTimeScale(c.timeScale);
        // At half scale, 60 frames make 0.5 s of scaled time, so 25 steps. The 0.3 s frame holds
        // 15 steps' worth but is cut to 8.
        for (int i = 0; i < c.frames; ++i) rt.frame(c.frame);
        EXPECT_EQ(steps.steps, c.steps) << "scale " << c.timeScale << " frame " << c.frame;
        // The paused case never calls fixedStep, so lastDt is still 0 there.
        if (steps.steps) {
            EXPECT_FLOAT_EQ(steps.lastDt, 0.02f);
        }
    }
}

TEST(Time, PhysicsStepsComeBeforeStartAndUpdate) {
    testing_support::Journal j;
    Runtime rt;
    struct Stepper : FixedStepSystem {
        testing_support::Journal* j;
        void fixedStep(Runtime&, float) override { j->push_back("step"); }
    } stepper;
    stepper.j = &j;
    rt.setFixedStepSystem(&stepper);
    testing_support::recorded(rt, j, "a");
    // Drops whatever was recorded before the frame under test.
    j.clear();
    rt.frame(0.02f);
    EXPECT_EQ(j, (testing_support::Journal{"step", "a:start", "a:update", "a:late"}));
}
