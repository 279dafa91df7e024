#include "platform/physics/collider.h"

#include <cmath>

#include "platform/core/runtime.h"
#include "platform/physics/world_internal.h"

namespace engine {

using physics_detail::WorldAccess;

namespace {

// Sizes and directions as the shapes can take them: a size below 0 is 0; a size that is not finite
// or an axis that does not exist leaves the old value, so that no shape reads past its axes.
bool takeSize(float& size, float wanted) {
    if (!std::isfinite(wanted)) return false;
    size = std::max(wanted, 0.0f);
    return true;
}

bool takeAxis(Axis& axis, Axis wanted) {
    if (wanted < EnumValues<Axis>::first || wanted > EnumValues<Axis>::last) return false;
    axis = wanted;
    return true;
}

}  // namespace

Collider::~Collider() {
    if (link_)
        if (auto world = world_.lock()) physics_detail::unregisterCollider(*world, *this);
}

void Collider::onEnable() {
    if (auto* world = runtime().findService<PhysicsWorld>())
        physics_detail::registerCollider(*world, *this);
}

void Collider::onDisable() {
    if (link_)
        if (auto world = world_.lock()) physics_detail::unregisterCollider(*world, *this);
}

void Collider::shapeChanged() {
    if (link_)
        if (auto world = world_.lock()) physics_detail::colliderShapeChanged(*world, *this);
}

RigidBody* Collider::attachedRigidBody() const {
    return link_ && link_->rec ? link_->rec->body : nullptr;
}

void BoxCollider::setSize(Vec3 size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z)) return;
    size_ = glm::max(size, Vec3(0.0f));
    shapeChanged();
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    reflectCommon(t);
    t.field("size", &BoxCollider::size_, kSizeLimit);
}

void SphereCollider::setRadius(float radius) {
    if (takeSize(radius_, radius)) shapeChanged();
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    reflectCommon(t);
    t.field("radius", &SphereCollider::radius_, kSizeLimit);
}

void AxialCollider::setRadius(float radius) {
    if (takeSize(radius_, radius)) shapeChanged();
}

void AxialCollider::setHeight(float height) {
    if (takeSize(height_, height)) shapeChanged();
}

void AxialCollider::setDirection(Axis axis) {
    if (takeAxis(direction_, axis)) shapeChanged();
}

}  // namespace engine
