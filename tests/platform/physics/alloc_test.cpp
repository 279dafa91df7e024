// Once a rally runs, a physics step (events included) takes nothing from the heap: operator new
// and Bullet's allocator are both counted. A binary of its own, as replacing operator new would
// blind the address sanitizer in the other physics tests.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "support/alloc_counter.h"

namespace {
void* countedAlignedAlloc(size_t size, int alignment) {
    testing_support::countAllocation();
    return std::aligned_alloc(static_cast<size_t>(alignment),
                              (size + alignment - 1) / alignment * alignment);
}
void alignedFree(void* p) { std::free(p); }
void* countedAlloc(size_t size) {
    testing_support::countAllocation();
    return std::malloc(size);
}
}  // namespace

namespace engine {
namespace {

// Counts the events it gets without storing anything.
class Counter final : public Component {
  public:
    int collisions = 0;
    int triggers = 0;
    void onCollisionBegin(const Collision&) override { ++collisions; }
    void onTriggerEnter(Collider&) override { ++triggers; }
};

TEST(PhysicsAllocation, ARallyStepAllocatesNothing) {
    btAlignedAllocSetCustomAligned(countedAlignedAlloc, alignedFree);
    btAlignedAllocSetCustom(countedAlloc, std::free);
    {
        Runtime rt;
        PhysicsWorld& world = PhysicsWorld::install(rt);
        auto make = [&](const char* name, Vec3 at) -> SceneObject& {
            SceneObject& o = rt.createObject(name);
            o.transform().setPosition(at);
            return o;
        };
        auto& table = make("Table", {0, 0.745f, 0}).addComponent<BoxCollider>();
        table.setSize({1.525f, 0.03f, 2.74f});
        auto& net = make("Net", {0, 0.836f, 0}).addComponent<BoxCollider>();
        net.setSize({1.83f, 0.1525f, 0.02f});
        net.setTrigger(true);
        RigidBody* paddles[2];
        for (int i = 0; i < 2; ++i) {
            SceneObject& p = make(i ? "AiBat" : "UserBat", {0, 0.85f, i ? 1.6f : -1.6f});
            auto& blade = p.addComponent<CylinderCollider>();
            blade.setRadius(0.08f);
            blade.setHeight(0.02f);
            blade.setDirection(Axis::Z);
            blade.setMaterial({1.0f, 0.3f, 0.3f, Combine::Maximum, Combine::Average});
            paddles[i] = &p.addComponent<RigidBody>();
            paddles[i]->setKinematic(true);
        }
        SceneObject& ballObject = make("Ball", {0, 0.85f, -1.2f});
        ballObject.addComponent<SphereCollider>().setRadius(0.02f);
        Counter& counter = ballObject.addComponent<Counter>();
        auto& ball = ballObject.addComponent<RigidBody>();
        ball.setMass(0.0027f);
        ball.setUseGravity(false);
        ball.setVelocity({0.1f, 0.0f, 15.0f});

        auto rallyStep = [&] {
            const Vec3 b = ball.position();
            for (RigidBody* p : paddles) p->movePosition({b.x, b.y, p->position().z});
            rt.frame(0.02f);
        };
        for (int i = 0; i < 200; ++i) rallyStep();  // the solver's pools grow to the rally's peak
        const int collisionsBefore = counter.collisions;
        const long before = testing_support::allocationCount();
        for (int i = 0; i < 300; ++i) rallyStep();
        const long during = testing_support::allocationCount() - before;
        EXPECT_EQ(during, 0);
        // The rally did run: returns off both paddles and crossings of the net.
        EXPECT_GE(counter.collisions - collisionsBefore, 20);
        EXPECT_GE(counter.triggers, 20);
        EXPECT_EQ(world.stepCount(), 500);
    }
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
}

}  // namespace
}  // namespace engine
