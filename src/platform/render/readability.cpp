/*
 * Projects world boxes to pixel rectangles, finds how much a mesh must grow to reach a least pixel
 * width, and steps a fade. The functions keep no state, so the caller holds the fade amount
 * between steps. drawnDiameter gives a width that minSizeScale can take, and the factor it returns
 * fits scaledAboutCentre.
 */
#include "platform/render/readability.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

ScreenRect screenRectOf(const Bounds& bounds, const Mat4& viewProj, Vec3 cameraPos,
                        Vec3 cameraForward, Vec2 screen) {
    ScreenRect r;
    r.min = Vec2(std::numeric_limits<float>::max());
    r.max = Vec2(std::numeric_limits<float>::lowest());
    r.nearDepth = std::numeric_limits<float>::max();
    r.farDepth = std::numeric_limits<float>::lowest();
    bool behind = false;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p{corner & 1 ? bounds.max.x : bounds.min.x,
                     corner & 2 ? bounds.max.y : bounds.min.y,
                     corner & 4 ? bounds.max.z : bounds.min.z};
        const float depth = glm::dot(p - cameraPos, cameraForward);
        r.nearDepth = std::min(r.nearDepth, depth);
        r.farDepth = std::max(r.farDepth, depth);
        const Vec4 clip = viewProj * Vec4(p, 1.0f);
        // Dividing by a zero or negative w would give huge or mirrored pixels, so such a corner
        // only sets the flag. Its depth is already counted above.
        if (clip.w <= 1e-4f) {
            behind = true;
            continue;
        }
        const Vec2 pixel = (Vec2(clip) / clip.w + 1.0f) * 0.5f * screen;
        r.min = glm::min(r.min, pixel);
        r.max = glm::max(r.max, pixel);
    }
    if (behind) {
        r.min = Vec2(std::numeric_limits<float>::lowest());
        r.max = Vec2(std::numeric_limits<float>::max());
    }
    return r;
}

float drawnDiameter(MeshKind mesh, const Mat4& model) {
    const MeshData& m = builtinMesh(mesh);
    const Vec3 extent = m.boundsMax - m.boundsMin;
    float widest = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
        widest = std::max(widest, glm::length(Vec3(model[axis])) * extent[axis]);
    return widest;
}

float minSizeScale(float diameter, float depth, float verticalFovDegrees, float screenHeight,
                   float minPixels) {
    // The negated comparisons also send NaN here, which `<= 0` would let through.
    if (!(minPixels > 0.0f) || !(diameter > 0.0f) || !(depth > 0.0f) || !(screenHeight > 0.0f))
        return 1.0f;
    const float tanHalf = std::tan(glm::radians(verticalFovDegrees) * 0.5f);
    if (!(tanHalf > 0.0f) || !std::isfinite(tanHalf)) return 1.0f;
    // A width of 0.04 at depth 10 with a 90 degree view on 1000 pixels shows 0.04 / 20 * 1000 = 2
    // pixels; a minimum of 6 then returns 3.
    const float pixels = diameter / (2.0f * depth * tanHalf) * screenHeight;
    return pixels >= minPixels ? 1.0f : minPixels / pixels;
}

Mat4 scaledAboutCentre(MeshKind mesh, const Mat4& model, float scale) {
    const MeshData& m = builtinMesh(mesh);
    const Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
    // Read right to left: centre to origin, scale, back, then the model. Scaling alone would shift
    // a mesh whose bounds are off-centre, such as the paddle with its handle.
    return model * glm::translate(Mat4(1.0f), centre) * glm::scale(Mat4(1.0f), Vec3(scale)) *
           glm::translate(Mat4(1.0f), -centre);
}

float stepSeeThrough(float amount, bool covering, float seconds, float fadeSeconds) {
    // A 0.02 second frame of a 0.1 second fade moves 0.2. A zero fade time finishes in one step,
    // and negative time moves nothing.
    const float step = fadeSeconds > 0.0f ? std::max(seconds, 0.0f) / fadeSeconds : 1.0f;
    return std::clamp(covering ? amount + step : amount - step, 0.0f, 1.0f);
}

}  // namespace engine
