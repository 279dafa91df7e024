// Private to the physics module: the Bullet side of the world and the links between components and
// Bullet objects. Nothing outside src/platform/physics includes this file.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/shape_geometry.h"

namespace engine::physics_detail {

struct BodyRec;

inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// One registered collider.
struct ColliderLink {
    Collider* collider = nullptr;
    std::uint32_t id = 0;    // creation order; orders events and compound children
    BodyRec* rec = nullptr;  // the Bullet object it is part of
    int child = 0;           // index in the rec's compound
    std::unique_ptr<btCollisionShape> shape;
    ShapeGeometry geometry;                          // the same shape, for sweeps and ray origins
    btTransform local = btTransform::getIdentity();  // pose in the rec's frame
    Vec3 builtScale{1.0f};                           // lossy scale the shape was built with
    int layer = 0;                                   // the object's layer as last seen
    bool trigger = false;                            // as applied at the start of the step
};

// One Bullet collision object: a rigid body with its colliders, or one static collider.
struct BodyRec {
    RigidBody* body = nullptr;  // null: static
    SceneObject* object = nullptr;
    std::vector<ColliderLink*> colliders;  // by id
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object3d;  // a btRigidBody when `body`
    bool inWorld = false;
    bool kinematic = false;  // as applied
    std::uint32_t layerBits = 0;
    std::uint32_t maskBits = 0;
    // Kinematic motion through the current step.
    btTransform lastStepPose = btTransform::getIdentity();
    btTransform stepTarget = btTransform::getIdentity();
    btVector3 kinematicVelocity{0, 0, 0};
    btVector3 kinematicAngular{0, 0, 0};
    bool movedByTarget = false;
    // Forces (mode Force/Acceleration) for the next step, world units.
    btVector3 pendingForce{0, 0, 0};
    bool touchedThisPiece = false;

    btRigidBody* rigid() const {
        return body ? static_cast<btRigidBody*>(object3d.get()) : nullptr;
    }
    bool dynamic() const { return body && !kinematic; }
};

// Reaches the private members of the components and the world.
struct WorldAccess {
    static ColliderLink*& link(Collider& c) { return c.link_; }
    static std::weak_ptr<PhysicsWorld>& world(Collider& c) { return c.world_; }
    static BodyRec*& rec(RigidBody& b) { return b.rec_; }
    static std::weak_ptr<PhysicsWorld>& world(RigidBody& b) { return b.world_; }
    static Vec3& storedVelocity(RigidBody& b) { return b.velocity_; }
    static Vec3& storedAngularVelocity(RigidBody& b) { return b.angularVelocity_; }
    static bool& hasMoveTarget(RigidBody& b) { return b.hasMoveTarget_; }
    static bool& hasRotateTarget(RigidBody& b) { return b.hasRotateTarget_; }
    static Vec3 moveTarget(const RigidBody& b) { return b.moveTarget_; }
    static Quat rotateTarget(const RigidBody& b) { return b.rotateTarget_; }
    static PhysicsWorld::Impl& impl(PhysicsWorld& w) { return *w.impl_; }
};

// What the components ask of the world they are registered in (physics_world.cpp).
void registerCollider(PhysicsWorld& world, Collider& collider);
void unregisterCollider(PhysicsWorld& world, Collider& collider);
void colliderShapeChanged(PhysicsWorld& world, Collider& collider);
void registerBody(PhysicsWorld& world, RigidBody& body);
void unregisterBody(PhysicsWorld& world, RigidBody& body);
void bodySettingsChanged(PhysicsWorld& world, RigidBody& body);

}  // namespace engine::physics_detail
