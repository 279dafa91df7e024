// The compact layout's placement of a widget (canvas.h: compactScreen): on a phone or a small
// window it stands in for the object's UiRect, and `fontSize`, when set, for its Text's size. The
// fields mean what UiRect's do; a widget without one keeps its UiRect in either layout.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class CompactRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 size{100.0f, 100.0f};
    float fontSize = 0.0f;  // 0: the Text's own

    UiBox layout(const UiBox& parent, float scale) const;

    static void reflect(TypeBuilder<CompactRect>& t) {
        t.field("anchorMin", &CompactRect::anchorMin);
        t.field("anchorMax", &CompactRect::anchorMax);
        t.field("pivot", &CompactRect::pivot);
        t.field("anchoredPosition", &CompactRect::anchoredPosition);
        t.field("size", &CompactRect::size);
        t.field("fontSize", &CompactRect::fontSize);
    }
};

}  // namespace engine
