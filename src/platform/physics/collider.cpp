#include "platform/physics/collider.h"

#include "platform/core/runtime.h"
#include "platform/physics/world_internal.h"

namespace engine {

using physics_detail::WorldAccess;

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

void Collider::setCenter(Vec3 center) {
    center_ = center;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (link_)
        if (auto world = world_.lock()) physics_detail::colliderShapeChanged(*world, *this);
}

RigidBody* Collider::attachedRigidBody() const {
    return link_ && link_->rec ? link_->rec->body : nullptr;
}

void BoxCollider::setSize(Vec3 size) {
    size_ = size;
    shapeChanged();
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    reflectCommon(t);
    t.field("size", &BoxCollider::size_);
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    reflectCommon(t);
    t.field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(Axis axis) {
    direction_ = axis;
    shapeChanged();
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    reflectCommon(t);
    t.field("radius", &CapsuleCollider::radius_);
    t.field("height", &CapsuleCollider::height_);
    t.field("direction", &CapsuleCollider::direction_);
}

void CylinderCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CylinderCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

void CylinderCollider::setDirection(Axis axis) {
    direction_ = axis;
    shapeChanged();
}

void CylinderCollider::reflect(TypeBuilder<CylinderCollider>& t) {
    reflectCommon(t);
    t.field("radius", &CylinderCollider::radius_);
    t.field("height", &CylinderCollider::height_);
    t.field("direction", &CylinderCollider::direction_);
}

}  // namespace engine
