// A headless world built in code: a Runtime with a PhysicsWorld installed, helpers to make bodies
// and colliders, and a component that records the events it receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

namespace engine::test {

// Logs every physics event of its object, in order.
class EventLog final : public Component {
  public:
    struct Entry {
        bool trigger = false;
        std::string other;  // the other object's name
        std::vector<ContactPoint> contacts;
        Vec3 relativeVelocity{0.0f};
        RigidBody* otherBody = nullptr;
        std::int64_t step = 0;
    };
    std::vector<Entry> entries;
    // Runs inside the callback, after logging.
    std::function<void(const Entry&)> onEvent;

    void onCollisionBegin(const Collision& c) override {
        entries.push_back({false, c.object->name(), c.contacts, c.relativeVelocity, c.rigidbody,
                           runtime().service<PhysicsWorld>().stepCount()});
        if (onEvent) onEvent(entries.back());
    }
    void onTriggerEnter(Collider& other) override {
        entries.push_back({true,
                           other.object().name(),
                           {},
                           Vec3(0.0f),
                           other.attachedRigidBody(),
                           runtime().service<PhysicsWorld>().stepCount()});
        if (onEvent) onEvent(entries.back());
    }
    int count(bool trigger) const {
        int n = 0;
        for (const auto& e : entries) n += e.trigger == trigger ? 1 : 0;
        return n;
    }
    int collisions() const { return count(false); }
    int triggers() const { return count(true); }
};

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() : world(PhysicsWorld::install(rt)) {}

    // One frame of exactly one fixed step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(0.02f);
    }

    SceneObject& object(const std::string& name, Vec3 position) {
        SceneObject& o = rt.createObject(name);
        o.transform().setPosition(position);
        return o;
    }

    // A dynamic ball with an event log.
    RigidBody& ball(const std::string& name, Vec3 position, float radius = 0.05f,
                    float bounciness = 0.0f) {
        SceneObject& o = object(name, position);
        auto& s = o.addComponent<SphereCollider>();
        s.setRadius(radius);
        s.setMaterial({bounciness, 0.0f, 0.0f, Combine::Average, Combine::Average});
        o.addComponent<EventLog>();
        auto& rb = o.addComponent<RigidBody>();
        rb.setMass(0.1f);
        rb.setAngularDrag(0.0f);
        return rb;
    }

    BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, float bounciness = 0.0f) {
        SceneObject& o = object(name, position);
        auto& b = o.addComponent<BoxCollider>();
        b.setSize(size);
        b.setMaterial({bounciness, 0.0f, 0.0f, Combine::Average, Combine::Average});
        o.addComponent<EventLog>();
        return b;
    }

    static EventLog& log(Component& c) { return *c.object().getComponent<EventLog>(); }

    Runtime rt;
    PhysicsWorld& world;
};

}  // namespace engine::test
