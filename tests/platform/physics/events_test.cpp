// Collision-begin and trigger-entry events: content, once per touch, the pairing rules, layers,
// switching flags and destroying objects inside callbacks.
#include <functional>

#include "physics_fixture.h"

namespace engine::test {
namespace {

// The 100 steps cover two seconds, so the ball lies on the table for most of the run; a count of
// one shows that a lasting touch is not reported again each step. The same touch is then read from
// both logs, where normal and relative velocity must mirror each other.
TEST_F(PhysicsTest, RestingBallReportsOneCollisionBeginToBothSides) {
    BoxCollider& table = box("Table", {0, -0.05f, 0}, {3, 0.1f, 2});
    RigidBody& b = ball("Ball", {0.2f, 0.3f, 0});
    step(100);
    ASSERT_EQ(log(b).collisions(), 1);
    ASSERT_EQ(log(table).collisions(), 1);
    const EventLog::Entry& seenByBall = log(b).entries[0];
    EXPECT_EQ(seenByBall.other, "Table");
    EXPECT_EQ(seenByBall.otherBody, nullptr);
    ASSERT_FALSE(seenByBall.contacts.empty());
    EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.0f, 0.005f);
    EXPECT_NEAR(seenByBall.contacts[0].point.x, 0.2f, 0.005f);
    // Normals point from the other object towards the receiver: up for the ball, down for the
    // table below.
    EXPECT_NEAR(glm::dot(seenByBall.contacts[0].normal, kUp), 1.0f, 1e-3f);
    EXPECT_LT(seenByBall.relativeVelocity.y, -1.0f);  // it was falling onto the table
    const EventLog::Entry& seenByTable = log(table).entries[0];
    EXPECT_EQ(seenByTable.other, "Ball");
    EXPECT_EQ(seenByTable.otherBody, &b);
    EXPECT_NEAR(glm::dot(seenByTable.contacts[0].normal, kUp), -1.0f, 1e-3f);
    EXPECT_EQ(seenByTable.relativeVelocity, -seenByBall.relativeVelocity);
    EXPECT_NEAR(b.position().y, 0.05f, 0.005f);
}

enum class Kind { Dynamic, Kinematic, Static };

struct PairCase {
    const char* name;
    Kind mover;  // moves from x = -1 into the resting one at x = 0
    Kind target;
    bool targetIsTrigger;
    int collisions;
    int triggers;
};

// In this table a collision is reported only if at least one side is dynamic, while a trigger
// entry needs just a body on one side, kinematic being enough. Two static colliders report
// nothing, even when they overlap.
TEST_F(PhysicsTest, EventRulesFollowTheBodiesInvolved) {
    const PairCase cases[] = {
        {"dynamic into static", Kind::Dynamic, Kind::Static, false, 1, 0},
        {"dynamic into dynamic", Kind::Dynamic, Kind::Dynamic, false, 1, 0},
        {"kinematic into dynamic", Kind::Kinematic, Kind::Dynamic, false, 1, 0},
        {"kinematic into static", Kind::Kinematic, Kind::Static, false, 0, 0},
        {"kinematic into kinematic", Kind::Kinematic, Kind::Kinematic, false, 0, 0},
        {"dynamic into static trigger", Kind::Dynamic, Kind::Static, true, 0, 1},
        {"kinematic into static trigger", Kind::Kinematic, Kind::Static, true, 0, 1},
        {"static into static trigger", Kind::Static, Kind::Static, true, 0, 0},
    };
    float lane = 0.0f;
    // Nothing is removed between cases, so earlier pairs stay in the world; 5 units of z keep the
    // 0.5 cubes of one lane away from the next.
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        lane += 5.0f;  // each case in its own lane
        auto make = [&](const std::string& name, Kind kind, float x) -> SceneObject& {
            BoxCollider& b = box(name, {x, 0, lane}, {0.5f, 0.5f, 0.5f});
            if (kind != Kind::Static) {
                auto& rb = b.object().addComponent<RigidBody>();
                rb.setUseGravity(false);
                rb.setKinematic(kind == Kind::Kinematic);
            }
            return b.object();
        };
        SceneObject& mover = make("Mover", c.mover, -1.0f);
        SceneObject& target = make("Target", c.target, 0.0f);
        target.getComponent<BoxCollider>()->setTrigger(c.targetIsTrigger);
        if (c.mover == Kind::Dynamic) mover.getComponent<RigidBody>()->setVelocity({5, 0, 0});
        // A dynamic mover covers 5 * 0.02 = 0.1 per step, the same as the translation given to the
        // others. The faces start 0.5 apart, so they meet after about five steps. Movers without
        // dynamics stop after ten steps at x = 0, inside the target, and the remaining ten steps
        // would expose repeated events.
        for (int i = 0; i < 20; ++i) {
            if (c.mover != Kind::Dynamic && i < 10) mover.transform().translate({0.1f, 0, 0});
            step();
        }
        EXPECT_EQ(mover.getComponent<EventLog>()->collisions(), c.collisions);
        EXPECT_EQ(target.getComponent<EventLog>()->collisions(), c.collisions);
        EXPECT_EQ(mover.getComponent<EventLog>()->triggers(), c.triggers);
        EXPECT_EQ(target.getComponent<EventLog>()->triggers(), c.triggers);
    }
}

TEST_F(PhysicsTest, TriggerEntryOncePerEntryAtAnySpeedAndHonoursLayers) {
    const float speeds[] = {2.0f, 30.0f};  // 30 u/s crosses the 0.05 slab within one step
    float lane = 0.0f;
    for (float speed : speeds) {
        SCOPED_TRACE(speed);
        lane += 3.0f;
        BoxCollider& net = box("Net", {0, 0, lane}, {0.05f, 1, 1});
        net.setTrigger(true);
        RigidBody& b = ball("Ball", {-1, 0, lane});
        b.setUseGravity(false);
        // This ball flies 0.3 above the first and would also hit the net, which reaches up to y =
        // 0.5; only the layer rule keeps its log empty.
        RigidBody& other = ball("OtherLayer", {-1, 0.3f, lane});
        other.setUseGravity(false);
        other.object().setLayer(8);
        world.ignoreLayerCollision(8, 0);
        b.setVelocity({speed, 0, 0});
        other.setVelocity({speed, 0, 0});
        // 2.0 is the way from x = -1 to x = 1, and two steps are added to be past the net: 2 u/s
        // gives 50 + 2 = 52 steps, 30 u/s gives 3 + 2 = 5 steps of 0.6 each.
        const int stepsAcross = static_cast<int>(2.0f / (speed * 0.02f)) + 2;
        step(stepsAcross);
        EXPECT_EQ(log(b).triggers(), 1);
        EXPECT_EQ(log(net).triggers(), 1);
        b.setVelocity({-speed, 0, 0});  // back through it
        step(stepsAcross);
        EXPECT_EQ(log(b).triggers(), 2);
        EXPECT_EQ(log(net).triggers(), 2);
        EXPECT_EQ(log(b).collisions(), 0);
        EXPECT_TRUE(log(other).entries.empty());
        world.ignoreLayerCollision(8, 0, false);
    }
}

// A paddle that starts as a trigger turns solid from inside its first trigger entry, as the
// serve's first landing does in a rally.
TEST_F(PhysicsTest, TriggerSwitchedToSolidReportsCollisionsFromThen) {
    SceneObject& paddle = object("Paddle", {0, 0, 0});
    auto& blade = paddle.addComponent<CylinderCollider>();
    blade.setRadius(0.15f);
    blade.setHeight(0.02f);
    blade.setDirection(Axis::Z);
    blade.setTrigger(true);
    blade.setMaterial({0.8f, 0, 0, Combine::Average, Combine::Average});
    auto& paddleBody = paddle.addComponent<RigidBody>();
    paddleBody.setKinematic(true);
    EventLog& paddleLog = paddle.addComponent<EventLog>();
    // This runs while the entry is being delivered. The ball already in flight must still pass,
    // and only a later arrival may meet a solid blade.
    paddleLog.onEvent = [&](const EventLog::Entry& e) {
        if (e.trigger) blade.setTrigger(false);
    };
    RigidBody& b = ball("Ball", {0, 0, -1}, 0.05f, 0.8f);
    b.setUseGravity(false);
    b.setVelocity({0, 0, 15});
    step(10);  // through the trigger
    ASSERT_EQ(paddleLog.triggers(), 1);
    EXPECT_GT(b.position().z, 0.1f);
    b.transform().setPosition({0, 0, -1});
    b.setVelocity({0, 0, 15});
    step(10);
    EXPECT_EQ(paddleLog.triggers(), 1);
    EXPECT_EQ(paddleLog.collisions(), 1);
    EXPECT_EQ(log(b).collisions(), 1);
    EXPECT_LT(b.position().z, -0.1f);  // bounced back
    EXPECT_LT(b.velocity().z, 0.0f);
}

// A paddle's return as the game plays it: inside the ball's collision callback the ball is made
// kinematic, placed at the contact point, made dynamic again and struck.
TEST_F(PhysicsTest, FlagSwitchesInsideCallbacksLoseNoEventAndAddNone) {
    SceneObject& paddle = object("Paddle", {0, 1, 0});
    paddle.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.02f});
    paddle.addComponent<RigidBody>().setKinematic(true);
    paddle.addComponent<EventLog>();
    RigidBody& b = ball("Ball", {0, 1, 1});
    b.setUseGravity(false);
    b.setVelocity({0, 0, -20});
    // The order matters: the speed is cleared first and the impulse comes last, once the ball is
    // dynamic again, so the final velocity comes from the impulse alone. at(0) throws if the event
    // carries no contact.
    log(b).onEvent = [&](const EventLog::Entry& e) {
        b.setVelocity({0, 0, 0});
        b.setKinematic(true);
        b.transform().setPosition(e.contacts.at(0).point + Vec3(0, 0, 0.1f));
        b.setKinematic(false);
        b.addForce({0, 0, 1.5f}, ForceMode::Impulse);  // mass 0.1: 15 u/s away
    };
    step(20);
    EXPECT_EQ(log(b).collisions(), 1);
    EXPECT_EQ(paddle.getComponent<EventLog>()->collisions(), 1);
    EXPECT_FALSE(b.isKinematic());
    EXPECT_NEAR(b.velocity().z, 15.0f, 1e-3f);
    // Placed 0.1 off the face (z = 0.01) and struck: 0.3 per remaining step.
    const auto stepsAfter = static_cast<float>(world.stepCount() - log(b).entries[0].step);
    // stepsAfter counts the steps since the hit was logged; with 17 of them the ball should be at
    // 0.11 + 17 * 0.3 = 5.21.
    EXPECT_NEAR(b.position().z, 0.01f + 0.1f + stepsAfter * 0.3f, 0.01f);
}

TEST_F(PhysicsTest, ObjectsRemovedInCallbacksGetNoLaterEvents) {
    // The table is older, so its callbacks run first for this pair.
    BoxCollider& table = box("Table", {0, -0.05f, 0}, {3, 0.1f, 2});
    RigidBody& doomed = ball("Doomed", {0, 0.2f, 0});
    int doomedEvents = 0;
    log(doomed).onEvent = [&](const EventLog::Entry&) { ++doomedEvents; };
    // Dropped from the same height as the first ball, it lands in the same step, so its event must
    // survive a removal made during delivery.
    RigidBody& survivor = ball("Survivor", {1, 0.2f, 0});
    log(table).onEvent = [&](const EventLog::Entry& e) {
        // After this call the reference must not be used again, so the end of the test asks the
        // runtime by name.
        if (e.other == "Doomed") doomed.object().destroy();
    };
    BoxCollider& ledge = box("Ledge", {-3, -0.05f, 0}, {0.5f, 0.1f, 0.5f});
    RigidBody& dropper = ball("Dropper", {-3, 0.2f, 0});
    log(dropper).onEvent = [&](const EventLog::Entry&) { ledge.setEnabled(false); };
    step(30);
    EXPECT_EQ(doomedEvents, 0);
    EXPECT_EQ(log(survivor).collisions(), 1);
    EXPECT_EQ(log(table).collisions(), 2);
    EXPECT_EQ(log(dropper).collisions(), 1);
    EXPECT_LT(dropper.position().y, -0.5f);  // the ledge left the world: it fell through
    EXPECT_EQ(rt.find("Doomed"), nullptr);
}

TEST_F(PhysicsTest, KinematicBodyMovedByPositionPushesARestingBall) {
    box("Floor", {0, -0.05f, 0}, {10, 0.1f, 10});
    RigidBody& b = ball("Ball", {0, 0.05f, 0});
    step(20);  // settle
    SceneObject& pusher = object("Pusher", {-1, 0.1f, 0});
    pusher.addComponent<BoxCollider>().setSize({0.2f, 0.2f, 0.6f});
    pusher.addComponent<RigidBody>().setKinematic(true);
    pusher.addComponent<EventLog>();
    for (int i = 0; i < 60; ++i) {  // 1 u/s for one second
        pusher.transform().translate({1.0f / 60.0f, 0, 0});
        // A frame of 1/60 s is shorter than the 0.02 s step, so six frames run about five steps
        // and the gap is checked also in frames without one.
        rt.frame(1.0f / 60.0f);
        ASSERT_GT(b.position().x - pusher.transform().position().x, 0.1f);  // never inside it
    }
    // The ball's log also holds its landing on the floor, hence the filter by name. The ball may
    // roll ahead and be caught up again, so the number of pushes is open, but the pusher must have
    // logged the same number: its contact with the floor is kinematic against static and reports
    // nothing.
    int pushes = 0;
    for (const auto& e : log(b).entries) pushes += e.other == "Pusher" ? 1 : 0;
    EXPECT_GE(pushes, 1);
    EXPECT_EQ(pusher.getComponent<EventLog>()->collisions(), pushes);
    EXPECT_GT(b.position().x, 0.1f);
}

// A static collider's box is kept between steps, not computed again: every way of moving it must
// carry its box along, or a ball would fall through it at its new place.
TEST_F(PhysicsTest, ABallRestsOnAStaticFloorWhereverTheFloorWasMoved) {
    SceneObject& stand = object("Stand", {0, 0, 0});
    BoxCollider& floor = box("Floor", {0, -0.05f, 0}, {10, 0.1f, 10});
    floor.transform().setParent(&stand.transform(), true);
    RigidBody& b = ball("Ball", {0, 0.05f, 0});
    step(20);
    const struct {
        const char* how;
        std::function<void()> move;
        float top;  // of the floor afterwards
    } cases[] = {
        {"its own position",
         [&] {
             floor.transform().setPosition({0, -0.55f, 0});
         },
         -0.5f},
        {"its parent's position",
         [&] {
             stand.transform().setPosition({0, -0.5f, 0});
         },
         -1.0f},
        // Local centre -0.55 and half height 0.05, both doubled below the stand at -0.5.
        {"its parent's scale",
         [&] {
             stand.transform().setLocalScale({1, 2, 1});
         },
         -1.5f},
        {"its size",
         [&] {
             floor.setSize({10, 0.05f, 10});
         },
         -1.55f},
    };
    for (const auto& c : cases) {
        c.move();
        step(60);
        EXPECT_NEAR(b.position().y, c.top + 0.05f, 0.01f) << c.how;
    }
}

// The wheel hangs 0.3 below the cart and has radius 0.1, so the cart rests at y = 0.4. Only the
// cart has a log: a touch of the child's collider must arrive at the object that holds the body.
TEST_F(PhysicsTest, ChildCollidersMoveWithTheirBodyAndReportToIt) {
    box("Floor", {0, -0.05f, 0}, {10, 0.1f, 10});
    SceneObject& cart = object("Cart", {0, 1, 0});
    SceneObject& wheel = rt.createObject("Wheel", &cart);
    wheel.transform().setLocalPosition({0, -0.3f, 0});
    auto& wheelShape = wheel.addComponent<SphereCollider>();
    wheelShape.setRadius(0.1f);
    auto& body = cart.addComponent<RigidBody>();
    EventLog& cartLog = cart.addComponent<EventLog>();
    EXPECT_EQ(wheelShape.attachedRigidBody(), &body);
    step(60);
    EXPECT_NEAR(cart.transform().position().y, 0.4f, 0.01f);  // resting on the wheel
    EXPECT_EQ(cartLog.collisions(), 1);
    // Without the body the wheel is a static collider where it was left.
    body.setEnabled(false);
    EXPECT_EQ(wheelShape.attachedRigidBody(), nullptr);
    EXPECT_TRUE(world.raycast({{0, 5, 0}, {0, -1, 0}}, 10).has_value());
}

}  // namespace
}  // namespace engine::test
