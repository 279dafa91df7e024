// A ray in world space. Header-only and free of the rest of physics, so that cameras can make rays
// without linking the physics library.
#pragma once

#include "platform/core/math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    // Unit length when made by Camera::screenPointToRay; ray casts normalise it themselves.
    Vec3 direction{0.0f, 0.0f, 1.0f};

    // The point `distance` world units along the ray.
    Vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
