// A camera: where the scene is seen from, and the maths that maps screen points to rays and world
// points to the screen. It looks along its transform's forward axis (+z) with +y up; screen pixels
// have their origin at the bottom left, and the aspect comes from Runtime::screenSize().
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/physics/ray.h"

namespace engine {

class Camera final : public Component {
  public:
    // Vertical field of view, degrees, in (0, 180).
    float fieldOfView = 60.0f;
    // Degrees; 0 is off. On a window too narrow to show this much sideways at `fieldOfView`, the
    // vertical view widens until it does, so a 4:3 window sees as far to the sides as a 16:9 one.
    float minHorizontalFieldOfView = 0.0f;
    // Distances of the clip planes, world units, 0 < near < far.
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    static void reflect(TypeBuilder<Camera>& t);

    // The ray from the camera's position through the pixel (origin bottom left), unit direction.
    Ray screenPointToRay(Vec2 pixels) const;
    // Where a world point appears: x, y in pixels (origin bottom left), z its depth along the
    // camera's forward axis in world units (negative behind the camera).
    Vec3 worldToScreenPoint(Vec3 world) const;

    // World to camera space (left-handed: the camera looks along +z).
    Mat4 viewMatrix() const;
    // Camera space to clip space, OpenGL depth range [-1, 1], for width / height `aspect`.
    Mat4 projectionMatrix(float aspect) const;
    float aspect() const;
    // The vertical field of view, degrees, used at width / height `aspect`.
    float verticalFieldOfView(float aspect) const;

    // The first active, enabled camera on an object tagged "MainCamera", else the first active,
    // enabled camera at all; null when there is none.
    static Camera* main(Runtime& runtime);
};

// Registers the render module's components (Camera) for scene data. Safe to call more than once.
void registerRenderComponents();

}  // namespace engine
