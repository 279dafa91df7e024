// Where an inline advertisement card of the desktop host may go: a free spot of an area, clear of
// the game's controls, texts and cards, at the largest size that fits, nearest the area's
// right-hand middle (phone games keep their own content left of it while a card shows).
#pragma once

#include <optional>
#include <span>

#include "platform/ui/ui_rect.h"

namespace engine::host {

struct CardSpot {
    UiBox box;
    float fit = 1.0f;  // the card's size relative to the one asked for
};

// Boxes that share some area; boxes that only touch along an edge do not.
bool overlaps(const UiBox& a, const UiBox& b);

// A spot for a card of `size` inside `area`, at least `margin` from the area's edges and from
// every obstacle. Sizes are tried from the full one down to `minFit` of it in steps of a tenth; of
// the spots of the first size that has any, the one nearest the area's right-hand middle.
// nullopt when even the smallest size has none.
std::optional<CardSpot> findCardSpot(const UiBox& area, std::span<const UiBox> obstacles, Vec2 size,
                                     float margin, float minFit);

}  // namespace engine::host
