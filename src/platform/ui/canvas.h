// The root of a UI: its widgets are the scene objects below it. Laid out in reference pixels and
// scaled to the window so that the reference area always fits and the canvas reaches every edge
// (no letterbox): see docs/ui.md.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {

inline constexpr Vec2 kReferenceResolution{1280.0f, 720.0f};

class Canvas : public Component {
  public:
    Vec2 referenceResolution = kReferenceResolution;
    // Canvases with a higher order are drawn over (and take clicks before) lower ones; equal
    // orders keep scene order.
    int sortOrder = 0;

    static void reflect(TypeBuilder<Canvas>& t) {
        t.field("referenceResolution", &Canvas::referenceResolution);
        t.field("sortOrder", &Canvas::sortOrder);
    }
};

// The layout rule (docs/ui.md, "Scaling to the window"). A screen whose short side is under
// kCompactShortSide points (a phone, a small or tall window) gets the compact layout: CompactRect
// overrides apply, every control is at least kFingerPoints on each side and every text at least
// kLeastTextPoints high, and the reference area that must fit narrows to kCompactWidth (the
// compact layouts keep their content within it), so a tall window is not shrunk to fit 1280.
inline constexpr float kCompactShortSide = 600.0f;
inline constexpr float kCompactWidth = 960.0f;
inline constexpr float kFingerPoints = 44.0f;
inline constexpr float kLeastTextPoints = 12.0f;

bool compactScreen(Vec2 screen, float pixelsPerPoint = 1.0f);

// Screen pixels per reference pixel: the larger scale at which the whole reference area still
// fits the screen (the shorter side, relative to the reference, decides); on a compact screen the
// area's width is kCompactWidth / 1280 of the reference's. 1 for degenerate sizes.
float canvasScale(Vec2 screen, Vec2 reference = kReferenceResolution, float pixelsPerPoint = 1.0f);

// Reference pixels (origin bottom left) to screen pixels and back: the reference area sits in the
// middle of the screen at canvasScale, so (640, 360) is the screen's centre at any size.
Vec2 referenceToScreenPoint(Vec2 reference, Vec2 screen, float pixelsPerPoint = 1.0f);
Vec2 screenToReferencePoint(Vec2 screenPoint, Vec2 screen, float pixelsPerPoint = 1.0f);

}  // namespace engine
