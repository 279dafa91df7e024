#include "platform/physics/physics_world.h"

#include "platform/physics/physics_world_impl.h"

namespace engine {

PhysicsWorld::Impl::Impl() {
    layerMasks.fill(kAllLayers);
    world.setGravity(toBt(gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = kSolverIterations;
    // Overlap is always resolved by moving the bodies apart (split impulse), never by adding
    // velocity, so that pushing a ball out of a surface does not make it bounce higher.
    info.m_splitImpulse = true;
    // Zero sends every overlap, however shallow, through the split impulse; under a negative
    // threshold the shallow ones would still be corrected through velocity.
    info.m_splitImpulsePenetrationThreshold = 0.0f;
    info.m_restitutionVelocityThreshold = kBounceSpeed;
    // Bullet's own continuous detection stays off (no body gets a motion threshold); fast spheres
    // are swept by findImpact instead.
    world.getDispatchInfo().m_useContinuous = false;
    touches.reserve(64);
    contactPool.reserve(256);
    previous.reserve(64);
    current.reserve(64);
    events.reserve(16);
    crossings.reserve(8);
    scratch.contacts.reserve(8);
}

// Takes the objects out of the world while both exist, then clears the pointers that components
// and transforms hold into it. Links and records refer to their components by plain pointer, so
// those still registered must be alive here.
PhysicsWorld::Impl::~Impl() {
    for (auto& rec : recs) {
        removeFromWorld(*rec);
        if (rec->body) WorldAccess::rec(*rec->body) = nullptr;
    }
    for (auto& link : links) WorldAccess::link(*link->collider) = nullptr;
    for (auto& w : watches)
        if (w->object->transform().observer() == w.get())
            w->object->transform().setObserver(nullptr);
}

// ===============================================================================  PhysicsWorld
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the full Impl.
PhysicsWorld::~PhysicsWorld() = default;

// Creates the world, makes it a service of the runtime and hooks it into the fixed step. Ownership
// is shared because registered components keep weak pointers to the world.
PhysicsWorld& PhysicsWorld::install(Runtime& runtime) {
    auto world = std::make_shared<PhysicsWorld>();
    PhysicsWorld& ref = runtime.setService<PhysicsWorld>(world);
    runtime.setFixedStepSystem(&ref);
    // Components enabled before the world existed join it now: bodies first, so that colliders
    // find their owners.
    for (const auto& o : runtime.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->isActiveAndEnabled())
                physics_detail::registerBody(ref, *rb);
    }
    for (const auto& o : runtime.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isActiveAndEnabled())
                physics_detail::registerCollider(ref, *col);
    }
    return ref;
}

void PhysicsWorld::fixedStep(Runtime&, float dt) {
    // Hooks removed since the last step are dropped here, never while the hooks run.
    std::erase_if(stepHooks_, [](const auto& h) { return !h.second; });
    // By index: a hook may add another (it runs from the next step on) or remove one.
    for (std::size_t i = 0, n = stepHooks_.size(); i < n; ++i)
        if (stepHooks_[i].second) stepHooks_[i].second(dt);
    impl_->step(dt);
}

int PhysicsWorld::addStepHook(std::function<void(float)> hook) {
    stepHooks_.emplace_back(nextHookId_, std::move(hook));
    return nextHookId_++;
}

void PhysicsWorld::removeStepHook(int id) {
    for (auto& h : stepHooks_)
        if (h.first == id) h.second = nullptr;
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(Vec3 acceleration) {
    // Bodies carry a gravity of their own and ignore the world's value, so the new one is set on
    // each of them through applySettings().
    impl_->gravity = acceleration;
    impl_->world.setGravity(toBt(acceleration));
    for (auto& r : impl_->recs)
        if (r->body) impl_->applySettings(*r);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    assert(a >= 0 && a < 32 && b >= 0 && b < 32);
    // Layers 2 and 5 change bit 5 of mask 2 and bit 2 of mask 5. Pairs that Bullet already holds
    // are looked at again at the start of the next step.
    auto set = [&](int x, int y) {
        if (collide)
            impl_->layerMasks[x] |= 1u << y;
        else
            impl_->layerMasks[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    impl_->pairsStale = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    assert(a >= 0 && a < 32 && b >= 0 && b < 32);
    return impl_->layersCollide(a, b);
}

std::int64_t PhysicsWorld::stepCount() const { return impl_->steps; }

int PhysicsWorld::objectCount() const { return impl_->world.getNumCollisionObjects(); }

namespace {

struct RayCallback final : btCollisionWorld::RayResultCallback {
    std::uint32_t mask = kAllLayers;
    bool hitTriggers = false;
    btVector3 from, to;
    ColliderLink* hit = nullptr;
    btVector3 normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Layers are checked per collider in addSingleResult, as they are now.
        return recOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)) != nullptr;
    }

    // The fraction returned tells Bullet how much of the ray is still of interest. A refused hit
    // returns it unchanged, so the ray goes on through that collider to what lies behind.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        const BodyRec* rec = recOf(r.m_collisionObject);
        // For a compound, Bullet passes the child index as the triangle index. Without shape info
        // the record has a single shape, and linkFor() ignores the index.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        ColliderLink* link = rec ? linkFor(*rec, index) : nullptr;
        if (!link || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        const Collider& c = *link->collider;
        if (!(mask & (1u << c.object().layer())) || (c.isTrigger() && !hitTriggers))
            return m_closestHitFraction;
        // A collider around the origin is not hit: the ray starts inside it.
        if (signedDistance(link->geometry, toVec(linkPose(*link).invXform(from))) < 0.0f)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = link;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) const {
    const float len = glm::length(ray.direction);
    // Written as negations so that NaN is refused too.
    if (!(len > 0.0f) || !(maxDistance > 0.0f)) return std::nullopt;
    const Vec3 dir = ray.direction / len;
    const float reach = std::min(maxDistance, kMaxRayDistance);
    RayCallback cb;
    cb.mask = layerMask;
    cb.hitTriggers = hitTriggers;
    cb.from = toBt(ray.origin);
    cb.to = toBt(ray.origin + dir * reach);
    impl_->world.rayTest(cb.from, cb.to, cb);
    if (!cb.hit) return std::nullopt;
    RaycastHit hit;
    // The fraction is of the capped reach, not of maxDistance: 0.25 with a reach of 20 is a
    // distance of 5.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = glm::normalize(toVec(cb.normal));
    hit.collider = cb.hit->collider;
    return hit;
}

// =====================================================================  component entry points
namespace physics_detail {

void registerCollider(PhysicsWorld& world, Collider& collider) {
    // A second registration does nothing. The weak pointer needs a shared_ptr owner, which
    // install() provides.
    if (WorldAccess::link(collider)) return;
    assert(!world.weak_from_this().expired() && "a PhysicsWorld must be owned by a shared_ptr");
    WorldAccess::world(collider) = world.weak_from_this();
    WorldAccess::impl(world).addCollider(collider);
}

void unregisterCollider(PhysicsWorld& world, Collider& collider) {
    WorldAccess::impl(world).removeCollider(collider);
    WorldAccess::world(collider).reset();
}

void colliderShapeChanged(PhysicsWorld& world, Collider& collider) {
    WorldAccess::impl(world).shapeChanged(collider);
}

void registerBody(PhysicsWorld& world, RigidBody& body) {
    if (WorldAccess::rec(body)) return;
    assert(!world.weak_from_this().expired() && "a PhysicsWorld must be owned by a shared_ptr");
    WorldAccess::world(body) = world.weak_from_this();
    WorldAccess::impl(world).addBody(body);
}

void unregisterBody(PhysicsWorld& world, RigidBody& body) {
    WorldAccess::impl(world).removeBody(body);
    WorldAccess::world(body).reset();
}

void bodySettingsChanged(PhysicsWorld& world, RigidBody& body) {
    // A body that is not registered is skipped; addBody() reads its settings later. A change of
    // the kinematic flag takes effect at the next step, not here.
    if (BodyRec* rec = WorldAccess::rec(body)) WorldAccess::impl(world).applySettings(*rec);
}

}  // namespace physics_detail
}  // namespace engine
