// Screen-space rules that keep a small, fast object readable: a least size on screen, and
// see-through for what covers it. Pure maths on the camera's matrices, so it works headless; the
// renderer applies it to the renderers that ask for it (MeshRenderer::minScreenSize,
// keepVisible, seeThroughOpacity).
#pragma once

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

// Pixels of a screen, origin bottom left, and how far in front of the camera the box lies.
struct ScreenRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    float nearDepth = 0.0f;  // along the camera's forward axis, world units
    float farDepth = 0.0f;

    bool overlaps(const ScreenRect& o, float margin) const {
        return min.x - margin <= o.max.x && o.min.x - margin <= max.x &&
               min.y - margin <= o.max.y && o.min.y - margin <= max.y;
    }
};

// The rectangle that world `bounds` covers on a `screen`-sized view through `viewProj`, whose
// camera sits at `cameraPos` looking along `cameraForward`. A box reaching behind the camera
// covers the whole screen, as far as this is concerned.
ScreenRect screenRectOf(const Bounds& bounds, const Mat4& viewProj, Vec3 cameraPos,
                        Vec3 cameraForward, Vec2 screen);

// Diameter of the mesh drawn with `model`, world units: its local bounds' widest axis after the
// transform's scale, so a turning object keeps one size.
float drawnDiameter(MeshKind mesh, const Mat4& model);

// By how much (1 or more) a thing `diameter` wide at `depth` in front of a camera with vertical
// field of view `verticalFovDegrees` must grow to show at least `minPixels` across on a screen
// `screenHeight` pixels high. 1 when it already does or when the numbers mean nothing.
float minSizeScale(float diameter, float depth, float verticalFovDegrees, float screenHeight,
                   float minPixels);

// `model` grown by `scale` about the centre of its mesh's local bounds.
Mat4 scaledAboutCentre(MeshKind mesh, const Mat4& model, float scale);

// The opacity a see-through renderer is drawn with: 1 when not covering, `seeThroughOpacity` when
// fully faded, in between while `amount` (0..1) eases.
inline float seeThroughAlpha(float seeThroughOpacity, float amount) {
    return 1.0f - (1.0f - seeThroughOpacity) * amount;
}

// How long a see-through renderer takes to fade out or back in: quick, but no flicker.
inline constexpr float kSeeThroughFadeSeconds = 0.1f;

// One step of the fade: towards 1 while covering, towards 0 otherwise, fully in `fadeSeconds`.
float stepSeeThrough(float amount, bool covering, float seconds, float fadeSeconds);

}  // namespace engine
