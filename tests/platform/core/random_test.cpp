/*
 * Checks the ranges, spread and repeatability of the seeded generator's draws.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <map>

using engine::Random;

TEST(Random, HalfOpenIntegerRangeIsUniform) {
    Random r(7);
    std::map<int, int> counts;
    for (int i = 0; i < 30000; ++i) ++counts[r.range(1, 3)];
    ASSERT_EQ(counts.size(), 2u);  // only 1 and 2, never 3
    // The standard deviation here is about 87 draws, so a margin of 600 leaves chance no real part
    // in a failure.
    EXPECT_NEAR(counts[1], 15000, 600);
    EXPECT_NEAR(counts[2], 15000, 600);
    EXPECT_EQ(r.range(5, 5), 5);
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(r.range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        const int v = r.range(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
    }
}

TEST(Random, SameSeedSameDraws) {
    Random a(42);
    Random b(42);
    Random c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        // Two seeds may agree on single draws, so one difference in a hundred is enough.
        differs |= x != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
    const float f = a.range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
}
