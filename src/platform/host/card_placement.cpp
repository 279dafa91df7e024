#include "platform/host/card_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine::host {

bool overlaps(const UiBox& a, const UiBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::optional<CardSpot> findCardSpot(const UiBox& area, std::span<const UiBox> obstacles, Vec2 size,
                                     float margin, float minFit) {
    // Grown by the margin, so that a spot may touch them and still keeps its distance.
    std::vector<UiBox> near;
    for (const UiBox& o : obstacles) {
        const UiBox grown{o.min - Vec2{margin}, o.max + Vec2{margin}};
        if (overlaps(grown, area)) near.push_back(grown);
    }
    const int steps = static_cast<int>(std::floor((1.0f - minFit) * 10.0f + 1e-3f));
    std::vector<float> xs, ys;
    for (int step = 0; step <= steps; ++step) {
        const float fit = 1.0f - 0.1f * static_cast<float>(step);
        const Vec2 card = size * fit;
        // The range of the spot's lower left corner.
        const Vec2 lo = area.min + Vec2{margin};
        const Vec2 hi = area.max - Vec2{margin} - card;
        if (hi.x < lo.x || hi.y < lo.y) continue;
        const Vec2 preferred{hi.x, std::clamp(area.center().y - card.y * 0.5f, lo.y, hi.y)};
        // The best spot lies against an edge of the range or of an obstacle on each axis (or at
        // the preferred height), so those are the only places worth trying.
        xs.assign({lo.x, hi.x});
        ys.assign({lo.y, hi.y, preferred.y});
        for (const UiBox& o : near) {
            xs.insert(xs.end(), {o.max.x, o.min.x - card.x});
            ys.insert(ys.end(), {o.max.y, o.min.y - card.y});
        }
        std::optional<CardSpot> best;
        float bestDistance = std::numeric_limits<float>::max();
        for (float x : xs) {
            if (x < lo.x || x > hi.x) continue;
            for (float y : ys) {
                if (y < lo.y || y > hi.y) continue;
                const float distance = std::abs(x - preferred.x) + std::abs(y - preferred.y);
                if (distance >= bestDistance) continue;
                const UiBox spot{Vec2{x, y}, Vec2{x, y} + card};
                if (std::any_of(near.begin(), near.end(),
                                [&](const UiBox& o) { return overlaps(spot, o); }))
                    continue;
                best = CardSpot{spot, fit};
                bestDistance = distance;
            }
        }
        if (best) return best;
    }
    return std::nullopt;
}

}  // namespace engine::host
