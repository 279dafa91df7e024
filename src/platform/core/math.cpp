#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
float wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // Round-off can leave a value a hair below 360; show it as 0.
    if (d >= 359.9999f) d = 0.0f;
    return d;
}
}  // namespace

Quat quatFromEuler(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(Quat q) {
    q = glm::normalize(q);
    // Rotation matrix of y * x * z; pick the angles back out of its entries.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    if (std::abs(sinX) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold all of the yaw/roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

}  // namespace engine
