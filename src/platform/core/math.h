// Vector maths of the runtime. The world is left-handed as the game expects: y up, looking along
// +z the +x axis is to the right. Angles at this interface are degrees.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each 0..1.
using Color = glm::vec4;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

// Rotation from Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw).
Quat quatFromEuler(Vec3 degrees);
// The inverse of quatFromEuler, each angle in [0, 360).
Vec3 eulerFromQuat(Quat q);

// a + (b - a) * t with t clamped to [0, 1].
float lerp(float a, float b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
float clamp01(float v);

}  // namespace engine
