#include "platform/physics/physics_world_impl.h"

namespace engine {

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

}  // namespace engine
