// Where a widget sits inside its parent's rectangle, in the canvas's reference pixels (y up, origin
// bottom left), the way scene editors describe it: anchors as fractions of the parent, a pivot, the
// pivot's offset from the anchors and a size added to the anchors' span.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {

// An axis-aligned box; screen pixels in layouts (origin bottom left).
struct UiBox {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    // Edges included, so a click on a shared edge hits the later (upper) widget.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

class UiRect : public Component {
  public:
    // Fractions (0..1) of the parent's box; equal min and max pin a point, different ones stretch.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point of this box (fractions of its size) that anchoredPosition places.
    Vec2 pivot{0.5f, 0.5f};
    // Offset of the pivot from the anchors' reference point, reference pixels.
    Vec2 anchoredPosition{0.0f};
    // Added to the anchors' span: the size itself when anchorMin == anchorMax; reference pixels.
    Vec2 size{100.0f, 100.0f};

    // This rect inside `parent`; `scale` is screen pixels per reference pixel.
    UiBox layout(const UiBox& parent, float scale) const;

    static void reflect(TypeBuilder<UiRect>& t) {
        t.field("anchorMin", &UiRect::anchorMin);
        t.field("anchorMax", &UiRect::anchorMax);
        t.field("pivot", &UiRect::pivot);
        t.field("anchoredPosition", &UiRect::anchoredPosition);
        t.field("size", &UiRect::size);
    }
};

}  // namespace engine
