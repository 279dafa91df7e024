// Exact signed distances to the collider shapes, and sphere sweeps built on them. Private to the
// physics module: the continuous sweeps of fast spheres use these instead of Bullet's queries so
// that a time of impact is exact and the same on every run.
#pragma once

#include <optional>

#include "platform/core/math.h"

namespace engine::physics_detail {

// A shape in its own frame (centred, world-scaled sizes).
struct ShapeGeometry {
    enum class Kind { Box, Sphere, Capsule, Cylinder };
    Kind kind = Kind::Sphere;
    Vec3 halfExtents{0.5f};   // box
    float radius = 0.5f;      // sphere, capsule, cylinder
    float halfHeight = 0.5f;  // capsule: of the straight part; cylinder: half the thickness
    int axis = 1;             // capsule, cylinder: 0 x, 1 y, 2 z
};

// Distance from the point to the surface: positive outside, negative inside. 1-Lipschitz.
float signedDistance(const ShapeGeometry& shape, Vec3 p);
// Unit outward direction of fastest distance increase at p (central differences).
Vec3 distanceGradient(const ShapeGeometry& shape, Vec3 p);
// Radius of a sphere about the origin that contains the shape.
float boundingRadius(const ShapeGeometry& shape);

// A point moving from p0 to p0 + delta (the centre of a swept sphere, in the shape's frame): the
// first fraction s in [0, 1) at which signedDistance reaches `target`, by conservative advancement.
// Nothing when it does not get there within the motion.
std::optional<float> sweepToDistance(const ShapeGeometry& shape, Vec3 p0, Vec3 delta, float target);

}  // namespace engine::physics_detail
