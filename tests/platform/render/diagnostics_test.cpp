/*
 * Checks the frame-time record directly with made-up frame lengths and values, then through the
 * overlay that fills it. The overlay test drives a Runtime and an Input, taking the snapshot and
 * running the frame before each update.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/render/frame_times.h"

using namespace engine;

TEST(FrameTimes, RateAndPercentilesCoverOnlyTheLastSpan) {
    FrameTimes t(2.0, 64);
    EXPECT_EQ(t.fps(), 0.0);
    EXPECT_EQ(t.percentile(50), 0.0);
    // Old, slow frames first; then 2 s of 100 ms frames push them out of the span.
    for (int i = 0; i < 10; ++i) t.add(1.0, 500.0);
    for (int i = 1; i <= 20; ++i) t.add(0.1, static_cast<double>(i));
    EXPECT_EQ(t.count(), 20u);
    EXPECT_NEAR(t.fps(), 10.0, 1e-9);
    // Ranks round up: 0.5 * 20 picks the 10th smallest value, and 0.99 * 20 = 19.8 picks the 20th.
    EXPECT_EQ(t.percentile(50), 10.0);
    EXPECT_EQ(t.percentile(99), 20.0);
    EXPECT_EQ(t.percentile(0), 1.0);
    EXPECT_NEAR(t.frameMsPercentile(99), 100.0, 1e-9);
    // One spike among many frames shows at p99, not at p50.
    FrameTimes u(2.0, 1024);
    for (int i = 0; i < 119; ++i) u.add(1.0 / 60.0, 5.0);
    u.add(1.0 / 60.0, 40.0);
    EXPECT_EQ(u.percentile(50), 5.0);
    EXPECT_EQ(u.percentile(99.5), 40.0);
}

TEST(FrameTimes, CapacityBoundsTheRecordWhenFramesAreShort) {
    FrameTimes t(2.0, 8);
    // 100 frames of 1 ms fill only 0.1 s of the 2 s span, so the limit of 8 decides and values 92
    // to 99 remain.
    for (int i = 0; i < 100; ++i) t.add(0.001, static_cast<double>(i));
    EXPECT_EQ(t.count(), 8u);
    EXPECT_EQ(t.percentile(0), 92.0);
}

TEST(DiagnosticsOverlay, F3TogglesItAndEveryFrameIsRecorded) {
    Runtime rt;
    Input input;
    DiagnosticsOverlay overlay;
    auto frame = [&](bool pressF3) {
        if (pressF3) {
            // Press and release both come before one snapshot, and the tap must still count.
            input.pressKey(Key::F3);
            input.releaseKey(Key::F3);
        }
        input.takeSnapshot();
        rt.frame(1.0f / 60.0f);
        overlay.update(rt, &input);
    };
    frame(false);
    EXPECT_FALSE(overlay.visible());
    frame(true);
    EXPECT_TRUE(overlay.visible());
    frame(false);
    EXPECT_TRUE(overlay.visible());
    frame(true);
    EXPECT_FALSE(overlay.visible());
    // Frames count while the overlay is hidden too.
    EXPECT_EQ(overlay.frames().count(), 4u);
    EXPECT_NEAR(overlay.frames().fps(), 60.0, 0.01);
}
