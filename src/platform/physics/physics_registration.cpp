#include "platform/physics/physics_world_impl.h"

namespace engine {

// ============================================================================  registration
RigidBody* PhysicsWorld::Impl::ownerOf(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (const auto& comp : t->object().components()) {
            auto* rb = SceneObject::componentAs<RigidBody>(comp.get());
            if (rb && !rb->isDestroyed() && WorldAccess::rec(*rb)) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::watch(SceneObject& o) {
    for (auto& w : watches)
        if (w->object == &o) {
            ++w->users;
            return;
        }
    auto w = std::make_unique<Watch>();
    w->impl = this;
    w->object = &o;
    w->users = 1;
    if (o.transform().observer() && o.transform().observer() != w.get())
        log::warning("physics: replacing another transform observer on \"" + o.path() + "\"");
    o.transform().setObserver(w.get());
    watches.push_back(std::move(w));
}

void PhysicsWorld::Impl::unwatch(SceneObject& o) {
    for (std::size_t i = 0; i < watches.size(); ++i) {
        Watch& w = *watches[i];
        if (w.object != &o) continue;
        if (--w.users > 0) return;
        if (o.transform().observer() == &w) o.transform().setObserver(nullptr);
        watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
    auto link = std::make_unique<ColliderLink>();
    link->collider = &c;
    link->id = nextId++;
    link->builtScale = c.transform().lossyScale();
    link->shape = buildShape(c, link->builtScale, link->geometry);
    link->layer = c.object().layer();
    link->trigger = c.isTrigger();
    ColliderLink& ref = *link;
    WorldAccess::link(c) = link.get();
    links.push_back(std::move(link));
    watch(c.object());
    attach(ref);
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
    ColliderLink* link = WorldAccess::link(c);
    if (!link) return;
    detach(*link);
    forgetPairs(link->id);
    WorldAccess::link(c) = nullptr;
    unwatch(c.object());
    links.erase(
        std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.get() == link; }));
}

void PhysicsWorld::Impl::shapeChanged(Collider& c) {
    ColliderLink* link = WorldAccess::link(c);
    if (!link) return;
    link->builtScale = c.transform().lossyScale();
    std::unique_ptr<btCollisionShape> fresh = buildShape(c, link->builtScale, link->geometry);
    BodyRec& rec = *link->rec;
    // The old shape may sit in the rec's compound: take the rec out before freeing it.
    removeFromWorld(rec);
    if (rec.body)
        rec.rigid()->setCollisionShape(&emptyShape);
    else
        rec.object3d->setCollisionShape(&emptyShape);
    rec.compound.reset();
    link->shape = std::move(fresh);
    rebuild(rec);
}

void PhysicsWorld::Impl::attach(ColliderLink& link) {
    if (RigidBody* owner = ownerOf(*link.collider)) {
        BodyRec& rec = *WorldAccess::rec(*owner);
        link.rec = &rec;
        rec.colliders.push_back(&link);
        rebuild(rec);
        return;
    }
    auto rec = std::make_unique<BodyRec>();
    rec->object = &link.collider->object();
    rec->object3d = std::make_unique<btCollisionObject>();
    rec->object3d->setUserPointer(rec.get());
    rec->colliders.push_back(&link);
    link.rec = rec.get();
    BodyRec& ref = *rec;
    recs.push_back(std::move(rec));
    rebuild(ref);
}

void PhysicsWorld::Impl::detach(ColliderLink& link) {
    BodyRec* rec = link.rec;
    if (!rec) return;
    link.rec = nullptr;
    rec->colliders.erase(std::find(rec->colliders.begin(), rec->colliders.end(), &link));
    if (!rec->body) {
        destroyRec(*rec);
        return;
    }
    removeFromWorld(*rec);
    rec->rigid()->setCollisionShape(&emptyShape);
    rec->compound.reset();
    rebuild(*rec);
}

void PhysicsWorld::Impl::destroyRec(BodyRec& rec) {
    removeFromWorld(rec);
    recs.erase(
        std::find_if(recs.begin(), recs.end(), [&](const auto& r) { return r.get() == &rec; }));
}

void PhysicsWorld::Impl::addToWorld(BodyRec& rec) {
    if (rec.inWorld) return;
    // The solver acts on exactly the points that count as touching, so that no bounce goes
    // unreported (Bullet would otherwise act on points a little apart, too).
    rec.object3d->setContactProcessingThreshold(kTouchSlop);
    if (btRigidBody* rb = rec.rigid()) {
        world.addRigidBody(rb, -1, -1);
        rb->forceActivationState(DISABLE_DEACTIVATION);
        rb->setGravity(rec.body->useGravity() && !rec.kinematic ? toBt(gravity)
                                                                : btVector3(0, 0, 0));
    } else {
        world.addCollisionObject(rec.object3d.get(), -1, -1);
    }
    rec.inWorld = true;
}

void PhysicsWorld::Impl::removeFromWorld(BodyRec& rec) {
    if (!rec.inWorld) return;
    if (btRigidBody* rb = rec.rigid())
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(rec.object3d.get());
    rec.inWorld = false;
}

void PhysicsWorld::Impl::updateLayerBits(BodyRec& rec) {
    rec.layerBits = 0;
    rec.maskBits = 0;
    for (const ColliderLink* l : rec.colliders) {
        rec.layerBits |= 1u << l->layer;
        rec.maskBits |= layerMasks[l->layer];
    }
    // A body with no collider yet still takes part (it falls), but touches nothing.
}

void PhysicsWorld::Impl::rebuild(BodyRec& rec) {
    removeFromWorld(rec);
    std::sort(rec.colliders.begin(), rec.colliders.end(),
              [](const ColliderLink* a, const ColliderLink* b) { return a->id < b->id; });
    for (std::size_t i = 0; i < rec.colliders.size(); ++i)
        rec.colliders[i]->child = static_cast<int>(i);
    if (rec.body) {
        btRigidBody* rb = rec.rigid();
        const btTransform bodyPose = poseOf(rec.object->transform());
        for (ColliderLink* l : rec.colliders)
            l->local = bodyPose.inverse() * colliderPose(*l->collider);
        std::unique_ptr<btCompoundShape> compound;
        btCollisionShape* shape = &emptyShape;
        if (rec.colliders.size() == 1 &&
            nearlyEqual(rec.colliders[0]->local, btTransform::getIdentity())) {
            rec.colliders[0]->local = btTransform::getIdentity();
            shape = rec.colliders[0]->shape.get();
        } else if (!rec.colliders.empty()) {
            compound =
                std::make_unique<btCompoundShape>(false, static_cast<int>(rec.colliders.size()));
            for (ColliderLink* l : rec.colliders) compound->addChildShape(l->local, l->shape.get());
            shape = compound.get();
        }
        rb->setCollisionShape(shape);
        rec.compound = std::move(compound);
        applySettings(rec);
    } else {
        ColliderLink& l = *rec.colliders[0];
        l.local = btTransform::getIdentity();
        rec.object3d->setCollisionShape(l.shape.get());
        rec.object3d->setWorldTransform(colliderPose(*l.collider));
    }
    updateLayerBits(rec);
    addToWorld(rec);
}

void PhysicsWorld::Impl::applySettings(BodyRec& rec) {
    btRigidBody* rb = rec.rigid();
    const RigidBody& b = *rec.body;
    int flags = rb->getCollisionFlags();
    if (rec.kinematic) {
        rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        const float mass = std::max(b.mass(), kMinMass);
        btVector3 inertia(0, 0, 0);
        if (rb->getCollisionShape() != &emptyShape)
            rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (kEmptyInertia * mass);
        rb->setMassProps(mass, inertia);
    }
    rb->updateInertiaTensor();
    const std::uint32_t c = b.constraints();
    rb->setLinearFactor(btVector3((c & constraints::FreezePositionX) ? 0 : 1,
                                  (c & constraints::FreezePositionY) ? 0 : 1,
                                  (c & constraints::FreezePositionZ) ? 0 : 1));
    rb->setAngularFactor(btVector3((c & constraints::FreezeRotationX) ? 0 : 1,
                                   (c & constraints::FreezeRotationY) ? 0 : 1,
                                   (c & constraints::FreezeRotationZ) ? 0 : 1));
    rb->setGravity(b.useGravity() && !rec.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::addBody(RigidBody& b) {
    auto rec = std::make_unique<BodyRec>();
    rec->body = &b;
    rec->object = &b.object();
    rec->kinematic = b.isKinematic();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass(), kMinMass), nullptr,
                                                  &emptyShape);
    info.m_linearDamping = 0.0f;  // drag is applied by simulate()
    info.m_angularDamping = 0.0f;
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(rec.get());
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setSleepingThresholds(0.0f, 0.0f);
    const btTransform pose = poseOf(b.transform());
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    if (!rec->kinematic) {
        rb->setLinearVelocity(toBt(WorldAccess::storedVelocity(b)));
        rb->setAngularVelocity(toBt(WorldAccess::storedAngularVelocity(b)));
    }
    rec->lastStepPose = pose;
    rec->object3d = std::move(rb);
    BodyRec& ref = *rec;
    recs.push_back(std::move(rec));
    WorldAccess::rec(b) = &ref;
    watch(b.object());
    // Colliders on this object and below that now belong to this body move over to it.
    for (auto& link : links) {
        if (link->rec == &ref || ownerOf(*link->collider) != &b) continue;
        detach(*link);
        link->rec = &ref;
        ref.colliders.push_back(link.get());
    }
    rebuild(ref);
}

void PhysicsWorld::Impl::removeBody(RigidBody& b) {
    BodyRec* rec = WorldAccess::rec(b);
    if (!rec) return;
    btRigidBody* rb = rec->rigid();
    WorldAccess::storedVelocity(b) = rec->kinematic ? Vec3(0.0f) : toVec(rb->getLinearVelocity());
    WorldAccess::storedAngularVelocity(b) =
        rec->kinematic ? Vec3(0.0f) : toVec(rb->getAngularVelocity());
    WorldAccess::rec(b) = nullptr;
    removeFromWorld(*rec);
    std::vector<ColliderLink*> orphans = std::move(rec->colliders);
    rec->colliders.clear();
    rb->setCollisionShape(&emptyShape);
    rec->compound.reset();
    unwatch(b.object());
    recs.erase(
        std::find_if(recs.begin(), recs.end(), [&](const auto& r) { return r.get() == rec; }));
    // Its colliders become static, or join a body further up.
    for (ColliderLink* l : orphans) {
        l->rec = nullptr;
        attach(*l);
    }
}

void PhysicsWorld::Impl::forgetPairs(std::uint32_t id) {
    auto involves = [id](PairKey k) {
        const auto a = static_cast<std::uint32_t>(k >> 33);
        const auto b = static_cast<std::uint32_t>((k >> 1) & 0xffffffffu);
        return a == id || b == id;
    };
    previous.erase(std::remove_if(previous.begin(), previous.end(), involves), previous.end());
}

void PhysicsWorld::Impl::transformChanged(SceneObject& o) {
    if (writingBack) return;
    for (const auto& comp : o.components()) {
        if (comp->isDestroyed()) continue;
        if (auto* rb = SceneObject::componentAs<RigidBody>(comp.get())) {
            if (BodyRec* rec = WorldAccess::rec(*rb)) teleport(*rec);
        }
    }
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        auto* c = dynamic_cast<Collider*>(o.components()[i].get());
        if (c && !c->isDestroyed())
            if (ColliderLink* link = WorldAccess::link(*c)) colliderMoved(*link);
    }
}

void PhysicsWorld::Impl::teleport(BodyRec& rec) {
    btRigidBody* rb = rec.rigid();
    const btTransform pose = poseOf(rec.object->transform());
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    if (rec.inWorld) world.updateSingleAabb(rb);
}

void PhysicsWorld::Impl::colliderMoved(ColliderLink& link) {
    Collider& c = *link.collider;
    RigidBody* owner = ownerOf(c);
    if (!link.rec || owner != link.rec->body) {  // re-parented onto or off a body
        detach(link);
        attach(link);
        return;
    }
    if (c.transform().lossyScale() != link.builtScale) {
        shapeChanged(c);
        return;
    }
    BodyRec& rec = *link.rec;
    if (!rec.body) {
        rec.object3d->setWorldTransform(colliderPose(c));
        if (rec.inWorld) world.updateSingleAabb(rec.object3d.get());
        return;
    }
    if (&c.object() == rec.object) return;  // moves with the body
    const btTransform local = poseOf(rec.object->transform()).inverse() * colliderPose(c);
    if (!nearlyEqual(local, link.local)) rebuild(rec);
}

}  // namespace engine
