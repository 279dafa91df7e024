// Rigid bodies: gravity, forces, drag, constraints, moves, bounces, time scale and determinism.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "physics_fixture.h"

namespace engine::test {
namespace {

// The floating ball is compared exactly: without gravity it may not drift by even a rounding
// error.
TEST_F(PhysicsTest, FreeFallFollowsGravityAndNoGravityStaysPut) {
    RigidBody& falling = ball("Falling", {0, 10, 0});
    RigidBody& floating = ball("Floating", {2, 10, 0});
    floating.setUseGravity(false);
    step(50);  // 1 s
    // The figures below hold for exactly one second of steps, so another count makes them
    // meaningless and ends the test.
    ASSERT_EQ(world.stepCount(), 50);
    const float g = 9.81f;
    EXPECT_NEAR(falling.velocity().y, -g * 1.0f, 0.01f * g);
    const float drop = 0.5f * g;
    // The fall is 4.905 and may be off by 1%, about 0.049. Adding gravity to the velocity and then
    // moving by it in each 0.02 s step would fall 9.81 · 0.0004 · 1275 = 5.003, which is 2% too
    // far and would fail.
    EXPECT_NEAR(falling.position().y, 10.0f - drop, 0.01f * drop);
    EXPECT_EQ(floating.position(), Vec3(2, 10, 0));
    EXPECT_EQ(floating.velocity(), Vec3(0.0f));
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    Vec3 push;
    Vec3 velocityAfterStep;  // on a body of mass 2, no gravity
};

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    // Mass 2 tells the modes apart: impulse and force are divided by it (6 / 2 = 3), velocity
    // change and acceleration are not. Force and acceleration also act over the step's 0.02 s.
    const ForceCase cases[] = {
        {"impulse", ForceMode::Impulse, {6, 0, 0}, {3, 0, 0}},
        {"velocity change", ForceMode::VelocityChange, {0, 0, 3}, {0, 0, 3}},
        {"force", ForceMode::Force, {10, 0, 0}, {0.1f, 0, 0}},  // 10 N · 0.02 s / 2 kg
        {"acceleration", ForceMode::Acceleration, {0, 5, 0}, {0, 0.1f, 0}},  // 5 · 0.02
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody& b = ball(c.name, {0, 0, 0});
        b.setMass(2.0f);
        b.setUseGravity(false);
        b.addForce(c.push, c.mode);
        // An impulse shows in the velocity before any step has run.
        if (c.mode == ForceMode::Impulse) {
            EXPECT_EQ(b.velocity(), Vec3(3, 0, 0));  // at once
        }
        step();
        EXPECT_NEAR(glm::length(b.velocity() - c.velocityAfterStep), 0.0f, 1e-5f);
        // Each case puts its ball at the origin, so the last one has to go before the next is
        // made.
        b.object().destroy();
    }
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreForcesAndFrozenAxesStay) {
    RigidBody& kin = ball("Kinematic", {0, 1, 0});
    kin.setKinematic(true);
    kin.addForce({5, 0, 0}, ForceMode::Impulse);
    RigidBody& frozen = ball("Frozen", {3, 1, 0});
    // Only z is left free. The push gives it a speed of 1, and ten steps of 0.02 s carry it 0.2.
    frozen.setConstraints(constraints::FreezePositionY | constraints::FreezePositionX);
    frozen.addForce({1, 1, 1}, ForceMode::VelocityChange);
    step(10);
    EXPECT_EQ(kin.position(), Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(frozen.position().x, 3.0f);
    EXPECT_FLOAT_EQ(frozen.position().y, 1.0f);  // gravity too
    EXPECT_NEAR(frozen.position().z, 0.2f, 1e-4f);
}

TEST_F(PhysicsTest, DragScalesVelocityEachStep) {
    RigidBody& b = ball("Ball", {0, 0, 0});
    b.setUseGravity(false);
    b.setDrag(2.0f);
    b.setVelocity({10, 0, 0});
    step(10);
    // Each step divides the velocity by 1 + drag · dt = 1.04, which leaves about 6.756 after ten.
    // Exponential decay would give about 6.703, far outside the tolerance, so the test pins this
    // very formula.
    EXPECT_NEAR(b.velocity().x, 10.0f / std::pow(1.0f + 2.0f * 0.02f, 10.0f), 1e-3f);
}

TEST_F(PhysicsTest, MovePositionTakesEffectAtTheNextStep) {
    RigidBody& dyn = ball("Dynamic", {0, 0, 0});
    dyn.setUseGravity(false);
    RigidBody& kin = ball("Kinematic", {5, 0, 0});
    kin.setKinematic(true);
    step();
    dyn.movePosition({1, 2, 3});
    kin.movePosition({5, 0, 1});
    // Read back as where it goes; the transform stays until the step.
    EXPECT_EQ(dyn.position(), Vec3(1, 2, 3));
    EXPECT_EQ(dyn.transform().position(), Vec3(0, 0, 0));
    step();
    EXPECT_EQ(dyn.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(kin.transform().position(), Vec3(5, 0, 1));
    // The kinematic body travelled there during the step.
    EXPECT_NEAR(kin.velocity().z, 1.0f / 0.02f, 1e-3f);
}

TEST_F(PhysicsTest, BounceReboundsToTheHeightRestitutionPredicts) {
    BoxCollider& table = box("Table", {0, -0.05f, 0}, {3, 0.1f, 2}, 0.9f);  // top at y = 0
    const float radius = 0.05f;
    // The centre starts one radius higher, so the underside of the ball falls exactly 1 unit to
    // the table.
    RigidBody& b = ball("Ball", {0, 1.0f + radius, 0}, radius, 0.9f);
    float apex = 0.0f;
    bool rising = false;
    int bounces = 0;
    // Ends at the second bounce, which comes after about 1.3 s or 63 steps; 120 is only a limit
    // for a ball that does not bounce.
    for (int i = 0; i < 120 && bounces < 2; ++i) {
        const float vyBefore = b.velocity().y;
        step();
        const float vy = b.velocity().y;
        // A bounce is a step that starts with the ball falling and ends with it rising.
        if (vyBefore < 0.0f && vy > 0.0f) {
            rising = true;
            ++bounces;
        }
        // Tracks the underside of the ball, and only between the first and second bounce, so the
        // starting height cannot count as the apex.
        if (rising && bounces == 1) apex = std::max(apex, b.position().y - radius);
    }
    ASSERT_GE(bounces, 1);
    // Speed after the bounce is 0.9 of the speed before, and height goes with its square: 0.81 of
    // the 1 unit fallen.
    const float expected = 0.9f * 0.9f * 1.0f;
    EXPECT_NEAR(apex, expected, 0.05f * expected);
    // Each bounce is one collision begin, on both sides.
    EXPECT_EQ(log(b).collisions(), bounces);
    EXPECT_EQ(log(table).collisions(), bounces);
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesEverything) {
    box("Table", {0, -0.05f, 0}, {3, 0.1f, 2});
    RigidBody& b = ball("Ball", {0, 0.06f, 0});
    b.setVelocity({0, -1, 0});
    rt.setTimeScale(0.0f);
    // With scale 0 the frames pass but no physics step is run, so the ball keeps its downward
    // velocity and has no contact yet.
    for (int i = 0; i < 30; ++i) rt.frame(1.0f / 60.0f);
    EXPECT_EQ(world.stepCount(), 0);
    EXPECT_EQ(b.position(), Vec3(0, 0.06f, 0));
    EXPECT_TRUE(log(b).entries.empty());
    rt.setTimeScale(1.0f);
    // Once time runs again the kept velocity carries the ball into the table, which must be
    // reported as one collision, not one per step.
    step(5);
    EXPECT_EQ(log(b).collisions(), 1);
}

// Bit patterns of every body's pose and velocity.
std::uint64_t hashWorld(const Runtime& rt) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        // The result depends on the order of the bytes, so it also depends on the runtime listing
        // its objects in the same order.
        for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (const auto& o : rt.objects()) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        // Raw bits are hashed with no tolerance, so a difference in the last bit of one float
        // changes the result.
        mix(&p, sizeof p);
        mix(&q, sizeof q);
        // Objects without a body, such as the floor, add only their pose.
        if (auto* rb = o->getComponent<RigidBody>()) {
            const Vec3 v = rb->velocity();
            const Vec3 w = rb->angularVelocity();
            mix(&v, sizeof v);
            mix(&w, sizeof w);
        }
    }
    return h;
}

// Builds a new runtime on each call, so two calls share nothing that the test sets up itself.
std::uint64_t runPile(int steps) {
    Runtime rt;
    PhysicsWorld::install(rt);
    auto& floor = rt.createObject("Floor").addComponent<BoxCollider>();
    floor.setSize({6, 0.2f, 6});
    // The floor is 0.2 thick, so this puts its top at y = 0.
    floor.transform().setPosition({0, -0.1f, 0});
    // The fixed seed repeats the same numbers as long as the draws stay in the same order. Braces
    // evaluate their values from left to right; plain constructor arguments in parentheses would
    // leave that order to the compiler. An added or moved draw changes the pile and its hash.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 12; ++i) {
        SceneObject& o = rt.createObject("Body" + std::to_string(i));
        o.transform().setPosition({u(rng), 0.5f + 0.3f * i, u(rng)});
        o.transform().setEulerAngles({45 * u(rng), 90 * u(rng), 30 * u(rng)});
        // Boxes and spheres alternate, six of each, starting from heights of 0.5 to 3.8.
        if (i % 2)
            o.addComponent<BoxCollider>().setSize({0.3f, 0.2f, 0.4f});
        else
            o.addComponent<SphereCollider>().setRadius(0.15f);
        auto& rb = o.addComponent<RigidBody>();
        rb.setVelocity({u(rng), 0, u(rng)});
        rb.setAngularVelocity({u(rng), u(rng), u(rng)});
    }
    for (int i = 0; i < steps; ++i) rt.frame(0.02f);
    return hashWorld(rt);
}

// The pile's state after 150 steps, the same in Debug, Release and sanitizer builds. A change to
// the physics that moves it is re-recorded on purpose: run this test with TT_PRINT_PHYSICS_HASH=1
// and paste the value it prints.
constexpr std::uint64_t kPileHash = 0x7418ec4b17f77339ull;

TEST(PhysicsDeterminism, SameWorldSameStepsSameState) {
    const std::uint64_t first = runPile(150);
    // The variable only has to be set, whatever its value. The hash is printed before the checks,
    // so it appears even when they fail.
    if (std::getenv("TT_PRINT_PHYSICS_HASH"))
        std::printf("pile hash after 150 steps: 0x%016llxull\n",
                    static_cast<unsigned long long>(first));
    EXPECT_EQ(first, kPileHash) << "the physics moved; re-record kPileHash if that was meant";
    // A second run in the same process would differ if the first one left state behind that
    // affects the physics.
    EXPECT_EQ(first, runPile(150));
    EXPECT_NE(first, runPile(149));  // the hash does see the motion
}

}  // namespace
}  // namespace engine::test

namespace engine::test {

// A step hook runs once before every fixed step, however the frames fall, and its force acts on
// that step; a removed hook runs no more, also when it removes itself.
TEST_F(PhysicsTest, StepHooksRunBeforeEveryStepAndStopWhenRemoved) {
    RigidBody& body = ball("Pushed", {0, 10, 0});
    body.setUseGravity(false);
    int calls = 0;
    const int push = world.addStepHook([&](float dt) {
        ++calls;
        EXPECT_FLOAT_EQ(dt, 0.02f);
        body.addForce({1.0f, 0.0f, 0.0f}, ForceMode::Acceleration);
    });
    int selfRemoving = 0;
    int once = 0;
    once = world.addStepHook([&](float) {
        ++selfRemoving;
        world.removeStepHook(once);
    });
    for (int i = 0; i < 10; ++i) rt.frame(0.04f);  // two steps a frame
    EXPECT_EQ(world.stepCount(), 20);
    EXPECT_EQ(calls, 20);
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_NEAR(body.velocity().x, 20 * 0.02f, 1e-4f) << "1 unit/s² over every step";
    world.removeStepHook(push);
    step(5);
    EXPECT_EQ(calls, 20);
    EXPECT_NEAR(body.velocity().x, 0.4f, 1e-4f);
}

}  // namespace engine::test
