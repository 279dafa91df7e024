// The physics world's private parts, shared by its source files (physics_world.cpp and the
// physics_*.cpp files beside it, one per section: registration, the step, sweeps, events).
#pragma once

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_internal.h"

namespace engine {

using namespace physics_detail;

namespace physics_impl {

// ---- tuning (docs/physics.md explains each)
constexpr float kTouchSlop = 0.001f;        // metres; contact points this close count as touching
constexpr float kStaticSlideSpeed = 0.05f;  // m/s; below this sliding speed static friction applies
constexpr int kMaxPieces = 4;               // a step is split at most this many times
constexpr float kMinPiece = 1e-5f;          // seconds; shorter pieces are not simulated
constexpr float kMaxRayDistance = 1e4f;     // metres; what an unlimited ray cast reaches
constexpr float kShapeMargin = 0.004f;      // metres; Bullet's collision margin, at most
constexpr float kSweepMinMotion = 0.1f;     // of the radius: slower spheres are not swept
constexpr float kImpactDepth = 0.004f;      // metres; a swept sphere stops this far inside,
constexpr float kImpactDepthOfRadius = 0.1f;  // or this part of its radius if that is less
constexpr float kMinMass = 1e-6f;  // kg; Bullet's mass 0 means static: every body has this at least
constexpr float kEmptyInertia = 0.1f;   // per unit of mass, for a body with no collider yet
constexpr float kBounceSpeed = 0.2f;    // m/s; contacts closing slower do not bounce
constexpr int kSolverIterations = 10;   // velocity iterations of the contact solver
constexpr float kSamePosition = 1e-5f;  // metres; collider offsets this close count as unchanged,
constexpr float kSameRotation = 1e-6f;  // nor rotations whose |dot| is this close to 1

// How far inside the surface a swept sphere is placed, so the solver then finds the contact.
inline float impactDepth(float radius) {
    return std::min(kImpactDepth, kImpactDepthOfRadius * radius);
}

using PairKey = std::uint64_t;

// Lower id first; bit 0 tells a trigger pair from a solid one.
inline PairKey makeKey(std::uint32_t a, std::uint32_t b, bool trigger) {
    return ((static_cast<PairKey>(a) << 32 | b) << 1) | (trigger ? 1u : 0u);
}

inline BodyRec* recOf(const btCollisionObject* o) {
    return static_cast<BodyRec*>(o->getUserPointer());
}

inline ColliderLink* linkFor(const BodyRec& rec, int index) {
    if (rec.colliders.size() == 1) return rec.colliders[0];
    if (index >= 0 && index < static_cast<int>(rec.colliders.size())) return rec.colliders[index];
    return nullptr;
}

inline btTransform poseOf(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// The collider's own frame in world space: its object's pose moved by the scaled centre offset.
inline btTransform colliderPose(const Collider& c) {
    const Transform& t = c.transform();
    const Vec3 p = t.position() + t.rotation() * (c.center() * t.lossyScale());
    return btTransform(toBt(t.rotation()), toBt(p));
}

inline btTransform linkPose(const ColliderLink& link) {
    return link.rec->object3d->getWorldTransform() * link.local;
}

inline bool nearlyEqual(const btTransform& a, const btTransform& b) {
    const float dp = (a.getOrigin() - b.getOrigin()).length();
    const float dq = std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f);
    return dp < kSamePosition && dq < kSameRotation;
}

inline std::unique_ptr<btCollisionShape> buildShape(const Collider& c, Vec3 scale,
                                                    ShapeGeometry& g) {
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
inline btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace physics_impl

using namespace physics_impl;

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

    // ---- registration (physics_registration.cpp)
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

    // ---- stepping (physics_step.cpp; the sweeps in physics_sweeps.cpp, the events in
    // physics_events.cpp)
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

}  // namespace engine
