// The physics module's public headers in one include, and its scene-data registration.
#pragma once

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray.h"
#include "platform/physics/rigid_body.h"

namespace engine {

// Registers RigidBody, BoxCollider, SphereCollider, CapsuleCollider and CylinderCollider by those
// names for scene data. Safe to call more than once.
void registerPhysicsComponents();

}  // namespace engine
