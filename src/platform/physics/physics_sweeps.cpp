#include "platform/physics/physics_world_impl.h"

namespace engine {

// ---- continuous sweeps of fast spheres
bool PhysicsWorld::Impl::isSweeper(const BodyRec& rec) const {
    return rec.dynamic() && rec.body->continuous() && rec.colliders.size() == 1 &&
           rec.colliders[0]->geometry.kind == ShapeGeometry::Kind::Sphere &&
           !rec.colliders[0]->trigger;
}

Vec3 PhysicsWorld::Impl::predictedMotion(const BodyRec& rec, float seconds) const {
    // What simulate() will do to a body in free flight: drag, then constant acceleration.
    const btRigidBody* rb = rec.rigid();
    const btVector3 v = rb->getLinearVelocity() / (1.0f + rec.body->drag() * seconds);
    const btVector3 a =
        (rb->getGravity() + rec.pendingForce * rb->getInvMass()) * rb->getLinearFactor();
    return toVec(v * seconds + a * (0.5f * seconds * seconds));
}

std::optional<PhysicsWorld::Impl::Impact> PhysicsWorld::Impl::findImpact(float seconds,
                                                                         bool allowSplit) {
    std::optional<Impact> best;
    crossings.clear();
    for (auto& r : recs) {
        BodyRec& rec = *r;
        if (!isSweeper(rec)) continue;
        ColliderLink& sphere = *rec.colliders[0];
        const float radius = sphere.geometry.radius;
        const btVector3 center = linkPose(sphere).getOrigin();
        const Vec3 motion = predictedMotion(rec, seconds);
        for (auto& lp : links) {
            ColliderLink& other = *lp;
            if (other.rec == &rec || !other.rec || !layersCollide(sphere.layer, other.layer))
                continue;
            Vec3 rel = motion;
            if (other.rec->body && other.rec->kinematic)
                rel -= toVec(other.rec->kinematicVelocity) * seconds;
            const float length = glm::length(rel);
            if (length < kSweepMinMotion * radius) continue;
            const btTransform pose =
                linkPose(other);  // after the cheap test: most pairs stop there
            const float reach =
                (center - pose.getOrigin()).length() - boundingRadius(other.geometry) - radius;
            if (reach > length) continue;
            const Vec3 q0 = toVec(pose.invXform(center));
            const Vec3 dq = toVec(toBt(rel) * pose.getBasis());
            if (signedDistance(other.geometry, q0) - radius <= 0.0f)
                continue;  // touching: discrete
            const float depth = impactDepth(radius);
            const float target = other.trigger ? radius : radius - depth;
            const std::optional<float> s = sweepToDistance(other.geometry, q0, dq, target);
            if (!s) continue;
            if (other.trigger) {
                crossings.push_back({&sphere, &other, *s});
                continue;
            }
            if (!best || *s < best->s) best = Impact{&rec, &other, *s};
        }
    }
    if (!allowSplit) best.reset();
    for (const Crossing& c : crossings)
        if (!best || c.s <= best->s) recordTouch(c.sphere, c.trigger, true, nullptr, true);
    return best;
}

void PhysicsWorld::Impl::placeAtImpact(const Impact& impact) {
    // Put the sphere just inside the surface it reached, so that the next piece's collision
    // detection finds the contact and the solver bounces it there.
    ColliderLink& sphere = *impact.rec->colliders[0];
    ColliderLink& other = *impact.other;
    btRigidBody* rb = impact.rec->rigid();
    const float radius = sphere.geometry.radius;
    const float target = radius - impactDepth(radius);
    const btTransform pose = linkPose(other);
    const btVector3 center = linkPose(sphere).getOrigin();
    const Vec3 q = toVec(pose.invXform(center));
    const float d = signedDistance(other.geometry, q);
    if (std::abs(d - target) > radius) return;  // another contact sent it elsewhere
    const btVector3 n = pose.getBasis() * toBt(distanceGradient(other.geometry, q));
    btVector3 rel = rb->getLinearVelocity();
    if (other.rec->body && other.rec->kinematic) rel -= other.rec->kinematicVelocity;
    if (n.dot(rel) >= 0.0f) return;  // already leaving
    btTransform t = rb->getWorldTransform();
    t.setOrigin(t.getOrigin() - n * (d - target));
    rb->setWorldTransform(t);
    rb->setInterpolationWorldTransform(t);
    world.updateSingleAabb(rb);
}

void PhysicsWorld::Impl::endStep() {
    writingBack = true;
    for (auto& r : recs) {
        BodyRec& rec = *r;
        if (!rec.body) continue;
        btRigidBody* rb = rec.rigid();
        if (rec.kinematic) {
            rb->setWorldTransform(rec.stepTarget);
            rb->setInterpolationWorldTransform(rec.stepTarget);
            rec.lastStepPose = rec.stepTarget;
            if (rec.movedByTarget)
                rec.object->transform().setPositionAndRotation(
                    toVec(rec.stepTarget.getOrigin()), toQuat(rec.stepTarget.getRotation()));
        } else {
            const btTransform& t = rb->getWorldTransform();
            rec.object->transform().setPositionAndRotation(toVec(t.getOrigin()),
                                                           toQuat(t.getRotation()));
        }
        rec.pendingForce.setZero();
    }
    writingBack = false;
    // Ray casts between steps see where everything is now.
    world.updateAabbs();
}

}  // namespace engine
