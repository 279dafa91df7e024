// Where an inline card may go: clear of every obstacle and inside its area, the largest size that
// has room, nearest the area's right-hand middle.
#include "platform/host/card_placement.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using engine::UiBox;
using engine::Vec2;
using engine::host::CardSpot;
using engine::host::findCardSpot;
using engine::host::overlaps;

namespace {

constexpr Vec2 kCard{420.0f, 300.0f};
constexpr float kMargin = 16.0f;
const UiBox kScreen{Vec2{0.0f}, Vec2{1280.0f, 720.0f}};

// A negative amount shrinks the box, which is how the tests turn the screen into the region left
// inside its margin.
UiBox grown(const UiBox& b, float by) { return {b.min - Vec2{by}, b.max + Vec2{by}}; }

// The small slack on each side absorbs float rounding for a card that lies exactly on the edge.
bool inside(const UiBox& inner, const UiBox& outer) {
    return inner.min.x >= outer.min.x - 1e-3f && inner.min.y >= outer.min.y - 1e-3f &&
           inner.max.x <= outer.max.x + 1e-3f && inner.max.y <= outer.max.y + 1e-3f;
}

// Whether a spot of that fit exists on a grid of `step` pixels (a spot the search must not miss).
bool gridHasSpot(const UiBox& area, const std::vector<UiBox>& obstacles, float fit, float step) {
    const Vec2 card = kCard * fit;
    // Both loops stop once the card would cross the far margin, so an area too small for it is
    // never entered and the answer is false.
    for (float x = area.min.x + kMargin; x + card.x <= area.max.x - kMargin; x += step)
        for (float y = area.min.y + kMargin; y + card.y <= area.max.y - kMargin; y += step) {
            const UiBox spot{Vec2{x, y}, Vec2{x, y} + card};
            bool free = true;
            // Only the obstacle is grown, so the required gap is one margin, not two.
            for (const UiBox& o : obstacles) free = free && !overlaps(spot, grown(o, kMargin));
            if (free) return true;
        }
    // Only true is proof: a free spot that lies between grid points is missed.
    return false;
}

}  // namespace

// At full size the right edge is 1280 - 16 = 1264, so the left is 844, and the height is centred
// on 360. In the narrow gap, 976 to 1264 leaves 288: a fit of 0.7 needs 294, while 0.6 needs 252.
// In the last case, 1016 to 1264 leaves 248, too little even for 0.6.
TEST(CardPlacement, TakesTheLargestSizeWithRoomNearestTheRightHandMiddle) {
    struct Case {
        const char* what;
        UiBox area;
        std::vector<UiBox> obstacles;
        std::optional<UiBox> want;
        float fit;
    } cases[] = {
        {"nothing in the way: full size at the right-hand middle",
         kScreen,
         {},
         UiBox{{844, 210}, {1264, 510}},
         1.0f},
        {"a card left of the middle leaves the right-hand side free",
         kScreen,
         {{{200, 60}, {680, 660}}},
         UiBox{{844, 210}, {1264, 510}},
         1.0f},
        {"something over the right-hand middle and above it: the nearest free place, below",
         kScreen,
         {{{700, 350}, {1280, 720}}},
         UiBox{{844, 34}, {1264, 334}},
         1.0f},
        {"a narrow gap: the card shrinks to fit it",
         kScreen,
         {{{0, 0}, {960, 720}}},
         UiBox{{1012, 270}, {1264, 450}},
         0.6f},
        {"an area of its own (a panel), away from the screen's right edge",
         UiBox{{100, 100}, {700, 600}},
         {},
         UiBox{{264, 200}, {684, 500}},
         1.0f},
        {"no room at any size", kScreen, {{{0, 0}, {1000, 720}}, {{900, 0}, {1280, 500}}}, {}, 0},
    };
    for (const Case& c : cases) {
        const std::optional<CardSpot> got = findCardSpot(c.area, c.obstacles, kCard, kMargin, 0.6f);
        // Stops here on a mismatch, because both optionals are dereferenced below. When no spot is
        // wanted, the case's fit is not compared.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
        if (!got) continue;
        EXPECT_NEAR(got->fit, c.fit, 1e-4f) << c.what;
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_NEAR(got->box.min[axis], c.want->min[axis], 0.01f) << c.what;
            EXPECT_NEAR(got->box.max[axis], c.want->max[axis], 0.01f) << c.what;
        }
    }
}

TEST(CardPlacement, NeverOverlapsAnObstacleAndMissesNoLargerSize) {
    // The fixed seed repeats the same layouts on each run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(0.0f, 1280.0f), high(0.0f, 720.0f), len(20.0f, 420.0f);
    for (int round = 0; round < 200; ++round) {
        std::vector<UiBox> obstacles;
        const int n = static_cast<int>(rng() % 9);
        for (int i = 0; i < n; ++i) {
            // Obstacles may reach past the screen's right and upper edges and may overlap each
            // other.
            const Vec2 min{at(rng), high(rng)};
            obstacles.push_back({min, min + Vec2{len(rng), len(rng) * 0.6f}});
        }
        const auto got = findCardSpot(kScreen, obstacles, kCard, kMargin, 0.6f);
        if (got) {
            EXPECT_TRUE(inside(got->box, grown(kScreen, -kMargin))) << round;
            for (const UiBox& o : obstacles)
                EXPECT_FALSE(overlaps(got->box, grown(o, kMargin))) << round;
        }
        // A larger size with room (on a coarse grid, so surely real) must have been taken.
        const float smallestRefused = got ? got->fit + 0.1f : 0.6f;
        // A result of 0.8 has 1.0 and 0.9 checked, a full-size result has nothing to check, and no
        // result has every size down to 0.6 checked. The slack keeps the last size in the loop
        // despite rounding in the repeated subtraction.
        for (float fit = 1.0f; fit >= smallestRefused - 1e-3f; fit -= 0.1f)
            EXPECT_FALSE(gridHasSpot(kScreen, obstacles, fit, 8.0f)) << round << " fit " << fit;
    }
}
