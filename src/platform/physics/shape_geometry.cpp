/*
 * Measures how far a point lies from a box, sphere, capsule or cylinder centred on the origin of
 * its own frame. signedDistance picks the formula, and the gradient and the sweep are built on it
 * alone, without knowing the shape. Callers therefore bring points and motions into the shape's
 * frame first. The functions keep no state, so equal input gives equal results within one build.
 */
#include "platform/physics/shape_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {
namespace {

// The axis of a capsule or cylinder moved to y, so one formula serves all three directions.
Vec3 toYAxis(Vec3 p, int axis) {
    // Swapping two coordinates mirrors the point, which leaves the distance unchanged because
    // these shapes are symmetric. Along x, (1, 2, 3) becomes (2, 1, 3).
    if (axis == 0) return {p.y, p.x, p.z};
    if (axis == 2) return {p.x, p.z, p.y};
    return p;
}

float boxDistance(Vec3 half, Vec3 p) {
    // q is how far the point exceeds each face. At most one of the two terms below is nonzero: for
    // half extents of 1, (4, 5, 0) gives q = (3, 4, -1) and distance 5, while (0.5, 0, 0) gives
    // -0.5, the nearest face.
    const Vec3 q = glm::abs(p) - half;
    const float outside = glm::length(glm::max(q, Vec3(0.0f)));
    const float inside = std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
    return outside + inside;
}

float capsuleDistance(float radius, float halfHeight, Vec3 p) {
    // The nearest point on the core segment. With radius 0.5 and halfHeight 1, the point (0, 3, 0)
    // clamps to y = 1 and lies 2 - 0.5 = 1.5 away.
    const float y = std::clamp(p.y, -halfHeight, halfHeight);
    return glm::length(Vec3(p.x, p.y - y, p.z)) - radius;
}

float cylinderDistance(float radius, float halfHeight, Vec3 p) {
    // Round symmetry reduces the problem to two excesses, radial and axial, which combine as in
    // boxDistance.
    const Vec2 d{std::sqrt(p.x * p.x + p.z * p.z) - radius, std::abs(p.y) - halfHeight};
    const float outside = glm::length(glm::max(d, Vec2(0.0f)));
    const float inside = std::min(std::max(d.x, d.y), 0.0f);
    return outside + inside;
}

}  // namespace

float signedDistance(const ShapeGeometry& s, Vec3 p) {
    switch (s.kind) {
        case ShapeGeometry::Kind::Box:
            return boxDistance(s.halfExtents, p);
        case ShapeGeometry::Kind::Sphere:
            return glm::length(p) - s.radius;
        case ShapeGeometry::Kind::Capsule:
            return capsuleDistance(s.radius, s.halfHeight, toYAxis(p, s.axis));
        case ShapeGeometry::Kind::Cylinder:
            return cylinderDistance(s.radius, s.halfHeight, toYAxis(p, s.axis));
    }
    // Reached only when kind holds a value outside the enum.
    return 0.0f;
}

Vec3 distanceGradient(const ShapeGeometry& s, Vec3 p) {
    const float e = 1e-4f;
    const Vec3 g{signedDistance(s, p + Vec3(e, 0, 0)) - signedDistance(s, p - Vec3(e, 0, 0)),
                 signedDistance(s, p + Vec3(0, e, 0)) - signedDistance(s, p - Vec3(0, e, 0)),
                 signedDistance(s, p + Vec3(0, 0, e)) - signedDistance(s, p - Vec3(0, 0, e))};
    const float len = glm::length(g);
    // The division by 2e is left out since normalising cancels it. Where the differences cancel,
    // as at a sphere's centre, +y stands in so the result still has unit length.
    return len > 0.0f ? g / len : Vec3(0.0f, 1.0f, 0.0f);
}

float boundingRadius(const ShapeGeometry& s) {
    switch (s.kind) {
        case ShapeGeometry::Kind::Box:
            return glm::length(s.halfExtents);
        case ShapeGeometry::Kind::Sphere:
            return s.radius;
        case ShapeGeometry::Kind::Capsule:
            return s.radius + s.halfHeight;
        case ShapeGeometry::Kind::Cylinder:
            return std::sqrt(s.radius * s.radius + s.halfHeight * s.halfHeight);
    }
    return 0.0f;
}

std::optional<float> sweepToDistance(const ShapeGeometry& shape, Vec3 p0, Vec3 delta,
                                     float target) {
    const float length = glm::length(delta);
    // No motion is no hit, even when already touching; this also keeps the division by length
    // below valid.
    if (length <= 0.0f) return std::nullopt;
    // Each advance moves by the remaining distance, which a 1-Lipschitz distance cannot overshoot;
    // grazing paths converge slowly, so the loop is bounded and a near miss counts as a hit.
    constexpr float kTolerance = 1e-5f;
    constexpr float kNearMiss = 1e-3f;
    float s = 0.0f;
    float gap = 0.0f;
    for (int i = 0; i < 64; ++i) {
        gap = signedDistance(shape, p0 + delta * s) - target;
        // A start already within the target returns 0.
        if (gap <= kTolerance) return s;
        // Turns a distance into a fraction of the motion. For a sphere of radius 0.5, p0 = (0, 0,
        // -5), delta = (0, 0, 10) and target 0.5, the first gap is 4, so s becomes 0.4, where the
        // gap is 0.
        s += gap / length;
        if (s >= 1.0f) return std::nullopt;
    }
    if (gap <= kNearMiss) return s;
    return std::nullopt;
}

}  // namespace engine::physics_detail
