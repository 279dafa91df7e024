/*
 * Adds the rigid body, the four collider shapes and the layer settings to the one shared
 * TypeRegistry, each under a string equal to its class name.
 */
#include "platform/core/reflection.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_layers.h"

namespace engine {

void registerPhysicsComponents() {
    auto& registry = TypeRegistry::instance();
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<CylinderCollider>("CylinderCollider");
    registry.add<PhysicsLayers>("PhysicsLayers");
}

}  // namespace engine
