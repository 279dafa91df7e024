// What collision events and ray casts report. Pointers in these records are good for the current
// frame only (as Ref::get()); keep a Ref if an object must be remembered.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    // Midway between the two surfaces, world space.
    Vec3 point{0.0f};
    // Unit normal pointing from the other collider toward the receiving one.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // Distance between the surfaces: negative while they overlap.
    float separation = 0.0f;
};

// A collision begin, as seen by one of the two objects; every field describes the other side.
struct Collision {
    Collider* collider = nullptr;
    // The other collider's own object (its name and tag tell what was hit).
    SceneObject* object = nullptr;
    // The body the other collider belongs to, or null for a static collider.
    RigidBody* rigidbody = nullptr;
    // At least one point, deepest first.
    std::vector<ContactPoint> contacts;
    // Velocity of the receiver's body minus the other's, just before the step that made contact.
    Vec3 relativeVelocity{0.0f};
};

struct RaycastHit {
    Vec3 point{0.0f};
    // Unit surface normal at the hit, facing the ray's origin.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // From the ray's origin to the point, world units.
    float distance = 0.0f;
    Collider* collider = nullptr;
};

}  // namespace engine
