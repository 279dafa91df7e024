#include "platform/physics/physics_world_impl.h"

namespace engine {

// ==================================================================================  the step
void PhysicsWorld::Impl::step(float dt) {
    applyQueued();
    beginKinematics(dt);
    touches.clear();
    contactPool.clear();
    piece = 0;
    float remaining = dt;
    for (int pieces = 1;; ++pieces) {
        const std::optional<Impact> impact = findImpact(remaining, pieces < kMaxPieces);
        if (!impact) {
            simulate(remaining);
            break;
        }
        const float h = impact->s * remaining;
        if (h >= kMinPiece) simulate(h);
        placeAtImpact(*impact);
        remaining -= h;
    }
    endStep();
    ++steps;
    collectEvents();
    dispatchEvents();
}

void PhysicsWorld::Impl::applyQueued() {
    for (auto& r : recs) {
        BodyRec& rec = *r;
        if (!rec.body || rec.body->isKinematic() == rec.kinematic) continue;
        btRigidBody* rb = rec.rigid();
        removeFromWorld(rec);
        rec.kinematic = rec.body->isKinematic();
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rec.kinematicVelocity.setZero();
        rec.kinematicAngular.setZero();
        rec.lastStepPose = rb->getWorldTransform();
        applySettings(rec);
        addToWorld(rec);
    }
    bool relayer = pairsStale;
    for (auto& l : links) {
        l->trigger = l->collider->isTrigger();
        const int layer = l->collider->object().layer();
        if (layer != l->layer) {
            l->layer = layer;
            relayer = true;
        }
    }
    if (relayer) {
        // Re-adding makes the broadphase ask the pair filter again.
        for (auto& r : recs) {
            const bool was = r->inWorld;
            removeFromWorld(*r);
            updateLayerBits(*r);
            if (was) addToWorld(*r);
        }
        pairsStale = false;
    }
}

void PhysicsWorld::Impl::beginKinematics(float dt) {
    for (auto& r : recs) {
        BodyRec& rec = *r;
        if (!rec.body) continue;
        RigidBody& b = *rec.body;
        btRigidBody* rb = rec.rigid();
        const bool moved = WorldAccess::hasMoveTarget(b) || WorldAccess::hasRotateTarget(b);
        btTransform target = rb->getWorldTransform();
        if (WorldAccess::hasMoveTarget(b)) target.setOrigin(toBt(WorldAccess::moveTarget(b)));
        if (WorldAccess::hasRotateTarget(b)) target.setRotation(toBt(WorldAccess::rotateTarget(b)));
        WorldAccess::hasMoveTarget(b) = false;
        WorldAccess::hasRotateTarget(b) = false;
        if (!rec.kinematic) {
            if (moved) {
                rb->setWorldTransform(target);
                rb->setInterpolationWorldTransform(target);
            }
            rec.movedByTarget = false;
            continue;
        }
        // A kinematic body travels from where the last step left it to its target during this
        // step, so sweeps and the solver see its motion, however it was moved.
        rec.movedByTarget = moved;
        rec.stepTarget = target;
        btTransformUtil::calculateVelocity(rec.lastStepPose, target, dt, rec.kinematicVelocity,
                                           rec.kinematicAngular);
        const btTransform start(target.getBasis(), rec.lastStepPose.getOrigin());
        rb->setWorldTransform(start);
        rb->setInterpolationWorldTransform(start);
        rb->setLinearVelocity(rec.kinematicVelocity);
        rb->setAngularVelocity(rec.kinematicAngular);
    }
}

void PhysicsWorld::Impl::simulate(float h) {
    for (auto& r : recs) {
        BodyRec& rec = *r;
        if (!rec.dynamic()) continue;
        btRigidBody* rb = rec.rigid();
        rb->setLinearVelocity(rb->getLinearVelocity() / (1.0f + rec.body->drag() * h));
        rb->setAngularVelocity(rb->getAngularVelocity() / (1.0f + rec.body->angularDrag() * h));
        if (!rec.pendingForce.isZero()) rb->applyCentralForce(rec.pendingForce);
        rec.touchedThisPiece = false;
    }
    world.applyGravity();
    world.piece(h, [this] { processManifolds(); });
    for (auto& r : recs) {
        BodyRec& rec = *r;
        if (rec.dynamic() && !rec.touchedThisPiece) {
            // Bullet moves by the end-of-piece velocity; a body in free flight moves by the mean
            // velocity instead, so that it follows the exact parabola.
            btRigidBody* rb = rec.rigid();
            const btVector3 a = rb->getTotalForce() * rb->getInvMass();
            rb->getWorldTransform().setOrigin(rb->getWorldTransform().getOrigin() -
                                              a * (0.5f * h * h));
        } else if (rec.body && rec.kinematic) {
            btRigidBody* rb = rec.rigid();
            rb->getWorldTransform().setOrigin(rb->getWorldTransform().getOrigin() +
                                              rec.kinematicVelocity * h);
        }
    }
    world.clearForces();
    ++piece;
}

void PhysicsWorld::Impl::processManifolds() {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        BodyRec* ra = recOf(m->getBody0());
        BodyRec* rb = recOf(m->getBody1());
        for (int p = m->getNumContacts() - 1; p >= 0; --p) {
            btManifoldPoint& cp = m->getContactPoint(p);
            ColliderLink* la = linkFor(*ra, cp.m_index0);
            ColliderLink* lb = linkFor(*rb, cp.m_index1);
            if (!la || !lb || !layersCollide(la->layer, lb->layer)) {
                m->removeContactPoint(p);
                continue;
            }
            if (la->trigger || lb->trigger) {
                // Triggers never push; they only report, and only when a body is involved.
                if ((ra->body || rb->body) && cp.getDistance() <= kTouchSlop)
                    recordTouch(la, lb, true, nullptr, true);
                m->removeContactPoint(p);
                continue;
            }
            if (!ra->dynamic() && !rb->dynamic()) {
                m->removeContactPoint(p);
                continue;
            }
            const PhysicsMaterial& ma = la->collider->material();
            const PhysicsMaterial& mb = lb->collider->material();
            const btVector3 va =
                ra->body
                    ? ra->rigid()->getVelocityInLocalPoint(
                          cp.getPositionWorldOnA() - ra->rigid()->getWorldTransform().getOrigin())
                    : btVector3(0, 0, 0);
            const btVector3 vb =
                rb->body
                    ? rb->rigid()->getVelocityInLocalPoint(
                          cp.getPositionWorldOnB() - rb->rigid()->getWorldTransform().getOrigin())
                    : btVector3(0, 0, 0);
            const btVector3 rel = va - vb;
            const btVector3& n = cp.m_normalWorldOnB;
            const float sliding = (rel - n * n.dot(rel)).length();
            cp.m_combinedRestitution =
                combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
            cp.m_combinedFriction = sliding < kStaticSlideSpeed
                                        ? combine(ma.staticFriction, ma.frictionCombine,
                                                  mb.staticFriction, mb.frictionCombine)
                                        : combine(ma.dynamicFriction, ma.frictionCombine,
                                                  mb.dynamicFriction, mb.frictionCombine);
            cp.m_combinedRollingFriction = 0.0f;
            cp.m_combinedSpinningFriction = 0.0f;
            ra->touchedThisPiece = true;
            rb->touchedThisPiece = true;
            if (cp.getDistance() <= kTouchSlop) recordTouch(la, lb, false, &cp, true);
        }
    }
}

void PhysicsWorld::Impl::recordTouch(ColliderLink* la, ColliderLink* lb, bool trigger,
                                     const btManifoldPoint* cp, bool laIsBody0) {
    bool flip = false;
    if (lb->id < la->id) {
        std::swap(la, lb);
        flip = true;
    }
    const PairKey key = makeKey(la->id, lb->id, trigger);
    // Points of one manifold arrive together: add them to the pair just recorded.
    if (touches.empty() || touches.back().key != key || touches.back().piece != piece) {
        auto velocity = [](const ColliderLink* l) {
            const BodyRec& r = *l->rec;
            return r.body ? toVec(r.rigid()->getLinearVelocity()) : Vec3(0.0f);
        };
        touches.push_back({key, static_cast<std::uint32_t>(touches.size()), la, lb,
                           static_cast<std::uint32_t>(contactPool.size()), 0, piece, velocity(la),
                           velocity(lb)});
    }
    if (!cp) return;
    // Bullet's normal points from body 1 toward body 0; ours from b toward a.
    const bool aIsBody0 = laIsBody0 != flip;
    ContactPoint point;
    point.point = toVec((cp->getPositionWorldOnA() + cp->getPositionWorldOnB()) * 0.5f);
    point.normal = toVec(aIsBody0 ? cp->m_normalWorldOnB : -cp->m_normalWorldOnB);
    point.separation = cp->getDistance();
    contactPool.push_back(point);
    ++touches.back().contactCount;
}

}  // namespace engine
