// The --stats figures of a long run count every frame.
#include "app/run_stats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

TEST(RunStats, EveryFrameOfALongRunCounts) {
    app::RunStats stats(std::chrono::steady_clock::now());
    // An hour and more at 60 frames a second; the slow frames all come late in the run.
    constexpr int kFast = 200000;
    constexpr int kSlow = 20000;
    for (int i = 0; i < kFast; ++i) stats.addFrame(1.0);
    stats.firstFrameDone();
    for (int i = 0; i < kSlow; ++i) stats.addFrame(i % 2 ? 40.0 : 60.0);
    const auto j = nlohmann::json::parse(stats.toJson());
    EXPECT_EQ(j["frames"], kFast + kSlow);
    EXPECT_NEAR(j["frame_ms_p50"].get<double>(), 1.0, 0.002);
    // 9 % of the frames are slow: the 99th percentile is one of them, the slower half's.
    EXPECT_NEAR(j["frame_ms_p99"].get<double>(), 60.0, 0.12);
    EXPECT_GT(j["cpu_ms_per_frame"].get<double>(), 0.0);
}

TEST(RunStats, PercentilesOfAFewFrames) {
    struct Case {
        std::vector<double> ms;
        double p50, p99;
    } cases[] = {
        {{}, 0.0, 0.0},
        {{5.0}, 5.0, 5.0},
        {{1.0, 2.0, 3.0}, 2.0, 3.0},
        {{0.0, 0.0, 250.0}, 0.0, 250.0},  // below and above the bins still count
    };
    for (const Case& c : cases) {
        app::RunStats stats(std::chrono::steady_clock::now());
        for (double ms : c.ms) stats.addFrame(ms);
        const auto j = nlohmann::json::parse(stats.toJson());
        EXPECT_EQ(j["frames"], c.ms.size());
        EXPECT_NEAR(j["frame_ms_p50"].get<double>(), c.p50, c.p50 * 0.002 + 0.001);
        EXPECT_NEAR(j["frame_ms_p99"].get<double>(), c.p99, c.p99 * 0.002 + 0.001);
    }
}
