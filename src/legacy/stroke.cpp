/*
 * Holds the steps both bats share: a bat finds the ball's object, places the ball, adds its own
 * impulses and then fires the effect.
 */
#include "legacy/stroke.h"

#include "platform/physics/physics.h"
#include "platform/render/particle_quads.h"

void legacyPlaceBall(engine::SceneObject& ball, const engine::Collision& collision, float dz) {
    auto* rb = ball.getComponent<engine::RigidBody>();
    if (rb) {
        rb->setVelocity({0.0f, 0.0f, 0.0f});
        rb->setKinematic(true);
    }
    engine::Vec3 p =
        collision.contacts.empty() ? ball.transform().position() : collision.contacts.front().point;
    p.z += dz;
    ball.transform().setPosition(p);
    // Made dynamic again before the bat's impulses, which would not move a kinematic body.
    if (rb) rb->setKinematic(false);
}

bool legacyHitEffect(const engine::Ref<engine::SceneObject>& p, const engine::TextureRef& texture) {
    if (!p) return false;
    auto* particles = p->getComponent<engine::ParticleQuads>();
    if (!particles) return false;
    particles->firstMaterial().mainTexture = texture;
    particles->Emit();
    return true;
}

// With no rigid body, collision.object must not be null; both bats check it before calling.
engine::SceneObject& legacyBallObject(const engine::Collision& collision) {
    return collision.rigidbody ? collision.rigidbody->object() : *collision.object;
}
