/*
 * Keeps a body's settings and passes its state to and from the Bullet object while it is
 * registered with a world. A null rec_ means unregistered: velocities then live in velocity_ and
 * angularVelocity_, and moves go straight to the transform. Enabling registers the body; disabling
 * or destroying it unregisters it. Mass, gravity and constraint changes are announced through
 * settingsChanged, while drag setters only store their value. Forces over time and move targets
 * are left in fields for the world's next step.
 */
#include "platform/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/physics/world_internal.h"

namespace engine {

using physics_detail::toBt;
using physics_detail::toVec;

namespace {

// Gives 0 for a frozen axis and 1 for a free one, to multiply a velocity by: with FreezePositionY
// the mask is (1, 0, 1), so (3, 4, 5) becomes (3, 0, 5).
Vec3 linearMask(std::uint32_t c) {
    return {(c & constraints::FreezePositionX) ? 0.0f : 1.0f,
            (c & constraints::FreezePositionY) ? 0.0f : 1.0f,
            (c & constraints::FreezePositionZ) ? 0.0f : 1.0f};
}

Vec3 angularMask(std::uint32_t c) {
    return {(c & constraints::FreezeRotationX) ? 0.0f : 1.0f,
            (c & constraints::FreezeRotationY) ? 0.0f : 1.0f,
            (c & constraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

}  // namespace

RigidBody::~RigidBody() {
    // The world owns rec_, so it is used only while world_ can still be locked; once the world is
    // gone there is nothing to unregister from.
    if (rec_)
        if (auto world = world_.lock()) physics_detail::unregisterBody(*world, *this);
}

void RigidBody::reflect(TypeBuilder<RigidBody>& t) {
    // The bounds of the setters: an impulse divides by the mass, so 0 would make the body NaN.
    t.field("mass", &RigidBody::mass_, FieldLimit::above(0));
    t.field("drag", &RigidBody::drag_, FieldLimit::atLeast(0));
    t.field("angularDrag", &RigidBody::angularDrag_, FieldLimit::atLeast(0));
    t.field("useGravity", &RigidBody::useGravity_);
    t.field("isKinematic", &RigidBody::isKinematic_);
    t.field("continuous", &RigidBody::continuous_);
    t.field("constraints", &RigidBody::constraints_, FieldLimit::flags(constraints::FreezeAll));
    t.field("velocity", &RigidBody::velocity_);
    t.field("angularVelocity", &RigidBody::angularVelocity_);
}

void RigidBody::onEnable() {
    if (auto* world = runtime().findService<PhysicsWorld>())
        physics_detail::registerBody(*world, *this);
}

void RigidBody::onDisable() {
    if (rec_)
        if (auto world = world_.lock()) physics_detail::unregisterBody(*world, *this);
}

void RigidBody::settingsChanged() {
    if (rec_)
        if (auto world = world_.lock()) physics_detail::bodySettingsChanged(*world, *this);
}

// A value that is not finite is ignored: it would carry over into every velocity.
void RigidBody::setMass(float kg) {
    if (!std::isfinite(kg)) return;
    // Keeps the divisor in addForce above zero.
    mass_ = kg > 0.0f ? kg : 1e-6f;
    settingsChanged();
}

void RigidBody::setDrag(float perSecond) {
    if (std::isfinite(perSecond)) drag_ = std::max(perSecond, 0.0f);
}

void RigidBody::setAngularDrag(float perSecond) {
    if (std::isfinite(perSecond)) angularDrag_ = std::max(perSecond, 0.0f);
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    settingsChanged();
}

void RigidBody::setConstraints(std::uint32_t flags) {
    // Drops bits that are not freeze flags: bit 0 is none of them, so 3 is stored as 2,
    // FreezePositionX.
    constraints_ = static_cast<int>(flags & constraints::FreezeAll);
    settingsChanged();
    // A frozen axis stops at once.
    setVelocity(velocity());
    setAngularVelocity(angularVelocity());
}

// Setters leave velocity_ alone while registered, so the Bullet body holds the current value then.
Vec3 RigidBody::velocity() const {
    return rec_ ? toVec(rec_->rigid()->getLinearVelocity()) : velocity_;
}

void RigidBody::setVelocity(Vec3 v) {
    v *= linearMask(constraints());
    // A registered kinematic body drops the value. The test uses the mode the world has applied,
    // which can lag behind isKinematic_ until the next step.
    if (!rec_)
        velocity_ = v;
    else if (!rec_->kinematic)
        rec_->rigid()->setLinearVelocity(toBt(v));
}

Vec3 RigidBody::angularVelocity() const {
    return rec_ ? toVec(rec_->rigid()->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    w *= angularMask(constraints());
    if (!rec_)
        angularVelocity_ = w;
    else if (!rec_->kinematic)
        rec_->rigid()->setAngularVelocity(toBt(w));
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
    // Tests the requested mode, not the applied one, so forces stop as soon as setKinematic(true)
    // is called.
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Impulse:
            // Going through setVelocity applies the frozen axes. With mass 2, an impulse of (4, 0,
            // 0) adds 2 to the x velocity.
            setVelocity(velocity() + force / mass_);
            break;
        case ForceMode::VelocityChange:
            setVelocity(velocity() + force);
            break;
        case ForceMode::Force:
            // Calls add up until the step. An unregistered body has no step to spend the force in,
            // so it is dropped.
            if (rec_) rec_->pendingForce += toBt(force);
            break;
        case ForceMode::Acceleration:
            // Multiplied by the mass so that the division by mass in the step cancels out.
            if (rec_) rec_->pendingForce += toBt(force * mass_);
            break;
    }
}

void RigidBody::movePosition(Vec3 worldPosition) {
    if (!rec_) {
        transform().setPosition(worldPosition);
        return;
    }
    // Only the target is stored, so of several calls before a step the last one counts.
    hasMoveTarget_ = true;
    moveTarget_ = worldPosition;
}

void RigidBody::moveRotation(Quat worldRotation) {
    if (!rec_) {
        transform().setRotation(worldRotation);
        return;
    }
    hasRotateTarget_ = true;
    rotateTarget_ = glm::normalize(worldRotation);
}

Vec3 RigidBody::position() const { return hasMoveTarget_ ? moveTarget_ : transform().position(); }

Quat RigidBody::rotation() const {
    return hasRotateTarget_ ? rotateTarget_ : transform().rotation();
}

}  // namespace engine
