/*
 * Converts between pixels, world points and clip space, and finds the camera to render with.
 * verticalFieldOfView is the shared piece: picking, screen mapping and projection all take their
 * angle from it, so they agree as long as projectionMatrix is given the same aspect as the screen.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"

namespace engine {

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
    t.field("minHorizontalFieldOfView", &Camera::minHorizontalFieldOfView);
}

float Camera::aspect() const {
    const Vec2 size = runtime().screenSize();
    // A screen without height would divide by zero, so it counts as square.
    return size.y > 0.0f ? size.x / size.y : 1.0f;
}

float Camera::verticalFieldOfView(float aspectRatio) const {
    if (minHorizontalFieldOfView <= 0.0f || aspectRatio <= 0.0f) return fieldOfView;
    // Uses tan(horizontal / 2) = tan(vertical / 2) * aspect. For a minimum of 90 degrees, a 4:3
    // screen needs about 73.7 vertically, which beats a fieldOfView of 60; 16:9 needs about 58.7,
    // so 60 stays.
    const float wanted =
        2.0f * std::atan(std::tan(glm::radians(minHorizontalFieldOfView) * 0.5f) / aspectRatio);
    // The cap keeps the widened angle short of 180 degrees, where its half-angle tangent blows up.
    return std::max(fieldOfView, std::min(glm::degrees(wanted), 179.0f));
}

Ray Camera::screenPointToRay(Vec2 pixels) const {
    const Vec2 size = runtime().screenSize();
    // Maps pixels to -1..1 with 0 in the middle; a screen without size gives the centre ray.
    const Vec2 ndc = size.x > 0.0f && size.y > 0.0f ? pixels / size * 2.0f - 1.0f : Vec2(0.0f);
    const float tanHalf = std::tan(glm::radians(verticalFieldOfView(aspect())) * 0.5f);
    const Transform& t = transform();
    const Quat q = t.rotation();
    const Vec3 dir = q * Vec3(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.0f);
    // Rays start on the near plane, as a picking ray should not hit what lies behind it.
    const Vec3 unit = glm::normalize(dir);
    // Dividing by the cosine to the forward axis puts the start at depth nearClip, not at that
    // distance: with cosine 0.5 and nearClip 0.3 it lies 0.6 along the ray.
    return Ray{t.position() + unit * (nearClip / glm::dot(unit, q * kForward)), unit};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const Vec2 size = runtime().screenSize();
    const float tanHalf = std::tan(glm::radians(verticalFieldOfView(aspect())) * 0.5f);
    // A point in the camera's own plane has no projection; the screen centre with depth 0 is
    // returned.
    if (local.z == 0.0f) return {size * 0.5f, 0.0f};
    // Behind the camera the negative z mirrors x and y, so callers must check the returned depth
    // before using the pixels.
    const Vec2 ndc{local.x / (local.z * tanHalf * aspect()), local.y / (local.z * tanHalf)};
    return {(ndc + 1.0f) * 0.5f * size, local.z};
}

Mat4 Camera::viewMatrix() const {
    // Built from position and rotation only, so the transform's scale does not distort the view.
    const Mat4 world =
        glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspectRatio) const {
    return glm::perspectiveLH_NO(glm::radians(verticalFieldOfView(aspectRatio)), aspectRatio,
                                 nearClip, farClip);
}

Camera* Camera::main(Runtime& runtime) {
    Camera* first = nullptr;
    for (const auto& o : runtime.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            auto* cam = dynamic_cast<Camera*>(c.get());
            if (!cam || !cam->isActiveAndEnabled()) continue;
            if (o->compareTag("MainCamera")) return cam;
            // Kept only as a fallback; the scan goes on because a tagged camera may come later.
            if (!first) first = cam;
        }
    }
    return first;
}

void registerRenderComponents() { TypeRegistry::instance().add<Camera>("Camera"); }

}  // namespace engine
