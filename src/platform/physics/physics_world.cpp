#include "platform/physics/physics_world.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/world_internal.h"

namespace engine {

using namespace physics_detail;

namespace {

// ---- tuning (docs/physics.md explains each)
constexpr float kTouchSlop = 0.001f;        // contact points this close count as touching
constexpr float kStaticSlideSpeed = 0.05f;  // below this sliding speed static friction applies
constexpr int kMaxPieces = 4;               // a step is split at most this many times
constexpr float kMinPiece = 1e-5f;          // seconds; shorter pieces are not simulated
constexpr float kMaxRayDistance = 1e4f;     // what an unlimited ray cast reaches
constexpr float kShapeMargin = 0.004f;      // Bullet's collision margin, at most
constexpr float kSweepMinMotion = 0.1f;     // of the radius: slower spheres are not swept
constexpr float kImpactDepth = 0.004f;      // a swept sphere stops this far inside what it reaches,
constexpr float kImpactDepthOfRadius = 0.1f;  // or this part of its radius if that is less
constexpr float kMinMass = 1e-6f;  // Bullet takes mass 0 for static, so bodies get at least this
constexpr float kEmptyInertia = 0.1f;   // per unit of mass, for a body with no collider yet
constexpr float kBounceSpeed = 0.2f;    // units/s; contacts closing slower do not bounce
constexpr int kSolverIterations = 10;   // velocity iterations of the contact solver
constexpr float kSamePosition = 1e-5f;  // collider offsets closer than this count as unchanged,
constexpr float kSameRotation = 1e-6f;  // nor rotations whose |dot| is this close to 1

// How far inside the surface a swept sphere is placed, so the solver then finds the contact.
float impactDepth(float radius) { return std::min(kImpactDepth, kImpactDepthOfRadius * radius); }

using PairKey = std::uint64_t;

// Lower id first; bit 0 tells a trigger pair from a solid one.
PairKey makeKey(std::uint32_t a, std::uint32_t b, bool trigger) {
    return ((static_cast<PairKey>(a) << 32 | b) << 1) | (trigger ? 1u : 0u);
}

BodyRec* recOf(const btCollisionObject* o) { return static_cast<BodyRec*>(o->getUserPointer()); }

ColliderLink* linkFor(const BodyRec& rec, int index) {
    if (rec.colliders.size() == 1) return rec.colliders[0];
    if (index >= 0 && index < static_cast<int>(rec.colliders.size())) return rec.colliders[index];
    return nullptr;
}

btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// The collider's own frame in world space: its object's pose moved by the scaled centre offset.
btTransform colliderPose(const Collider& c) {
    const Transform& t = c.transform();
    const Vec3 p = t.position() + t.rotation() * (c.center() * t.lossyScale());
    return btTransform(toBt(t.rotation()), toBt(p));
}

btTransform linkPose(const ColliderLink& link) {
    return link.rec->object3d->getWorldTransform() * link.local;
}

bool nearlyEqual(const btTransform& a, const btTransform& b) {
    const float dp = (a.getOrigin() - b.getOrigin()).length();
    const float dq = std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f);
    return dp < kSamePosition && dq < kSameRotation;
}

std::unique_ptr<btCollisionShape> buildShape(const Collider& c, Vec3 scale, ShapeGeometry& g) {
    const Vec3 s = glm::abs(scale);
    auto othersMax = [&](int axis) {
        return axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    };
    constexpr float kTiny = 1e-4f;
    std::unique_ptr<btConvexInternalShape> shape;
    switch (c.shape()) {
        case Collider::Shape::Box: {
            const Vec3 half =
                glm::max(static_cast<const BoxCollider&>(c).size() * 0.5f * s, Vec3(kTiny));
            g.kind = ShapeGeometry::Kind::Box;
            g.halfExtents = half;
            shape = std::make_unique<btBoxShape>(toBt(half));
            break;
        }
        case Collider::Shape::Sphere: {
            const float r = std::max(
                static_cast<const SphereCollider&>(c).radius() * std::max(s.x, std::max(s.y, s.z)),
                kTiny);
            g.kind = ShapeGeometry::Kind::Sphere;
            g.radius = r;
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const int axis = static_cast<int>(cap.direction());
            const float r = std::max(cap.radius() * othersMax(axis), kTiny);
            const float straight = std::max(cap.height() * s[axis] - 2.0f * r, 0.0f);
            g.kind = ShapeGeometry::Kind::Capsule;
            g.radius = r;
            g.halfHeight = straight * 0.5f;
            g.axis = axis;
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (axis == 2)
                shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            else
                shape = std::make_unique<btCapsuleShape>(r, straight);
            break;
        }
        case Collider::Shape::Cylinder: {
            const auto& cyl = static_cast<const CylinderCollider&>(c);
            const int axis = static_cast<int>(cyl.direction());
            const float r = std::max(cyl.radius() * othersMax(axis), kTiny);
            const float half = std::max(cyl.height() * s[axis] * 0.5f, kTiny);
            g.kind = ShapeGeometry::Kind::Cylinder;
            g.radius = r;
            g.halfHeight = half;
            g.axis = axis;
            if (axis == 0)
                shape = std::make_unique<btCylinderShapeX>(btVector3(half, r, r));
            else if (axis == 2)
                shape = std::make_unique<btCylinderShapeZ>(btVector3(r, r, half));
            else
                shape = std::make_unique<btCylinderShape>(btVector3(r, half, r));
            break;
        }
    }
    // Bullet rounds box and cylinder edges by the margin; keep it small so that the shape that
    // collides is the shape the sweeps and the scene describe.
    if (c.shape() == Collider::Shape::Box || c.shape() == Collider::Shape::Cylinder)
        shape->setMargin(std::min(shape->getMargin(), kShapeMargin));
    return shape;
}

// One piece of a step: the stages of btDiscreteDynamicsWorld::internalSingleStepSimulation, with a
// hook between collision detection and the solver where contacts are read and filtered.
class StepWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    template <class AfterDetection>
    void piece(btScalar h, AfterDetection&& afterDetection) {
        predictUnconstraintMotion(h);
        btDispatcherInfo& info = getDispatchInfo();
        info.m_timeStep = h;
        info.m_stepCount = 0;
        performDiscreteCollisionDetection();
        afterDetection();
        calculateSimulationIslands();
        getSolverInfo().m_timeStep = h;
        solveConstraints(getSolverInfo());
        integrateTransforms(h);
    }

    // As Bullet's, but a static collider's box is not computed again: the world moves it only
    // through colliderMoved and addToWorld, which set it. The broadphase still gets every box each
    // piece, so its trees and pair order stay as they were.
    void updateAabbs() override {
        btBroadphaseInterface* bp = getBroadphase();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            const BodyRec* rec = recOf(o);
            btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            if (rec && !rec->body && proxy) {
                const btVector3 min = proxy->m_aabbMin;
                const btVector3 max = proxy->m_aabbMax;
                bp->setAabb(proxy, min, max, m_dispatcher1);
            } else {
                updateSingleAabb(o);
            }
        }
    }
};

struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const BodyRec* a = recOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const BodyRec* b = recOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b || a == b) return false;
        if (!a->body && !b->body) return false;
        return (a->layerBits & b->maskBits) != 0 || (b->layerBits & a->maskBits) != 0;
    }
};

// Bullet's pools hold 4,096 contact manifolds and collision algorithms, about 4 MB written
// through at start; a match has a few dozen pairs at most. Past the pool Bullet allocates from the
// heap, so a bigger scene still works.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

// =====================================================================================  Impl
struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    // ---- Bullet (declaration order is construction order)
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btCompoundShape emptyShape{false, 0};  // for a body with no collider yet

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, 32> layerMasks{};
    bool pairsStale = false;

    // ---- registry
    struct Watch final : TransformObserver {
        Impl* impl = nullptr;
        SceneObject* object = nullptr;
        int users = 0;
        void transformChanged(Transform&) override { impl->transformChanged(*object); }
    };
    std::vector<std::unique_ptr<ColliderLink>> links;  // ascending id
    std::vector<std::unique_ptr<BodyRec>> recs;        // creation order
    std::vector<std::unique_ptr<Watch>> watches;
    std::uint32_t nextId = 1;
    std::int64_t steps = 0;
    bool writingBack = false;

    // ---- the step's contacts and events (kept between steps so that a rally allocates nothing)
    struct Touch {
        PairKey key;
        std::uint32_t seq;
        ColliderLink* a;
        ColliderLink* b;
        std::uint32_t firstContact;
        std::uint32_t contactCount;
        int piece;
        Vec3 velocityA;
        Vec3 velocityB;
    };
    struct Event {
        PairKey key;
        std::uint32_t idA, idB;
        std::weak_ptr<Component> a, b;
        std::uint32_t firstContact, contactCount;
        Vec3 velocityA, velocityB;
    };
    struct Crossing {
        ColliderLink* sphere;
        ColliderLink* trigger;
        float s;
    };
    struct Impact {
        BodyRec* rec;
        ColliderLink* other;
        float s;
    };
    std::vector<Touch> touches;
    std::vector<ContactPoint> contactPool;
    std::vector<PairKey> previous;
    std::vector<PairKey> current;
    std::vector<Event> events;
    std::vector<Crossing> crossings;
    Collision scratch;
    int piece = 0;

    // ---- registration (physics_world.cpp, below)
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void shapeChanged(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void applySettings(BodyRec& rec);
    RigidBody* ownerOf(const Collider& c) const;
    void attach(ColliderLink& link);
    void detach(ColliderLink& link);
    void rebuild(BodyRec& rec);
    void destroyRec(BodyRec& rec);
    void addToWorld(BodyRec& rec);
    void removeFromWorld(BodyRec& rec);
    void updateLayerBits(BodyRec& rec);
    void watch(SceneObject& o);
    void unwatch(SceneObject& o);
    void transformChanged(SceneObject& o);
    void teleport(BodyRec& rec);
    void colliderMoved(ColliderLink& link);
    void forgetPairs(std::uint32_t id);
    bool layersCollide(int a, int b) const { return (layerMasks[a] >> b) & 1u; }

    // ---- stepping
    void step(float dt);
    void applyQueued();
    void beginKinematics(float dt);
    void simulate(float h);
    void processManifolds();
    void recordTouch(ColliderLink* la, ColliderLink* lb, bool trigger, const btManifoldPoint* cp,
                     bool laIsBody0);
    bool isSweeper(const BodyRec& rec) const;
    Vec3 predictedMotion(const BodyRec& rec, float seconds) const;
    std::optional<Impact> findImpact(float seconds, bool allowSplit);
    void placeAtImpact(const Impact& impact);
    void endStep();
    void collectEvents();
    void dispatchEvents();
    Collider* liveCollider(const std::weak_ptr<Component>& weak, std::uint32_t id,
                           std::shared_ptr<Component>& hold) const;
    void deliverCollision(Collider& self, Collider& other, const Event& e, bool selfIsA);
};

PhysicsWorld::Impl::Impl() {
    layerMasks.fill(kAllLayers);
    world.setGravity(toBt(gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = kSolverIterations;
    // Overlap is always resolved by moving the bodies apart (split impulse), never by adding
    // velocity, so that pushing a ball out of a surface does not make it bounce higher.
    info.m_splitImpulse = true;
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

// ---- events
void PhysicsWorld::Impl::collectEvents() {
    std::sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) {
        return a.key != b.key ? a.key < b.key : a.seq < b.seq;
    });
    current.clear();
    events.clear();
    for (std::size_t i = 0; i < touches.size(); ++i) {
        const Touch& t = touches[i];
        if (i > 0 && touches[i - 1].key == t.key) continue;  // the first piece's contact wins
        current.push_back(t.key);
        if (std::binary_search(previous.begin(), previous.end(), t.key)) continue;
        events.push_back({t.key, t.a->id, t.b->id, t.a->collider->weak_from_this(),
                          t.b->collider->weak_from_this(), t.firstContact, t.contactCount,
                          t.velocityA, t.velocityB});
    }
    // Before dispatch: a callback that removes a collider edits `previous` through forgetPairs.
    previous.swap(current);
}

Collider* PhysicsWorld::Impl::liveCollider(const std::weak_ptr<Component>& weak, std::uint32_t id,
                                           std::shared_ptr<Component>& hold) const {
    hold = weak.lock();
    auto* c = static_cast<Collider*>(hold.get());
    if (!c || c->isDestroyed() || !c->isActiveAndEnabled()) return nullptr;
    const ColliderLink* link = WorldAccess::link(*c);
    return link && link->id == id ? c : nullptr;
}

void PhysicsWorld::Impl::dispatchEvents() {
    std::shared_ptr<Component> holdA, holdB;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const bool trigger = (e.key & 1u) != 0;
        for (int side = 0; side < 2; ++side) {
            // Checked before each delivery: a callback may have removed either collider.
            Collider* a = liveCollider(e.a, e.idA, holdA);
            Collider* b = liveCollider(e.b, e.idB, holdB);
            if (!a || !b) break;
            Collider& self = side == 0 ? *a : *b;
            Collider& other = side == 0 ? *b : *a;
            if (trigger) {
                self.object().deliverTriggerEnter(other);
                RigidBody* own = self.attachedRigidBody();
                if (own && &own->object() != &self.object() && !self.isDestroyed() &&
                    !other.isDestroyed())
                    own->object().deliverTriggerEnter(other);
            } else {
                deliverCollision(self, other, e, side == 0);
            }
        }
    }
    events.clear();
}

void PhysicsWorld::Impl::deliverCollision(Collider& self, Collider& other, const Event& e,
                                          bool selfIsA) {
    scratch.collider = &other;
    scratch.object = &other.object();
    scratch.rigidbody = other.attachedRigidBody();
    scratch.contacts.clear();
    for (std::uint32_t k = 0; k < e.contactCount; ++k) {
        ContactPoint p = contactPool[e.firstContact + k];
        if (!selfIsA) p.normal = -p.normal;
        scratch.contacts.push_back(p);
    }
    std::sort(
        scratch.contacts.begin(), scratch.contacts.end(),
        [](const ContactPoint& a, const ContactPoint& b) { return a.separation < b.separation; });
    scratch.relativeVelocity = selfIsA ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
    RigidBody* own = self.attachedRigidBody();
    SceneObject* bodyObject = own && &own->object() != &self.object() ? &own->object() : nullptr;
    self.object().deliverCollisionBegin(scratch);
    if (bodyObject && !self.isDestroyed() && !other.isDestroyed())
        bodyObject->deliverCollisionBegin(scratch);
}

// ===============================================================================  PhysicsWorld
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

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
    impl_->gravity = acceleration;
    impl_->world.setGravity(toBt(acceleration));
    for (auto& r : impl_->recs)
        if (r->body) impl_->applySettings(*r);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    assert(a >= 0 && a < 32 && b >= 0 && b < 32);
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

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        const BodyRec* rec = recOf(r.m_collisionObject);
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
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = glm::normalize(toVec(cb.normal));
    hit.collider = cb.hit->collider;
    return hit;
}

// =====================================================================  component entry points
namespace physics_detail {

void registerCollider(PhysicsWorld& world, Collider& collider) {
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
    if (BodyRec* rec = WorldAccess::rec(body)) WorldAccess::impl(world).applySettings(*rec);
}

}  // namespace physics_detail
}  // namespace engine
