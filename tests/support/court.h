// The court that the match and the legacy rally fixtures both build in code on a headless
// runtime with physics: the two table halves, the floor tagged "Wall", the net's trigger volume,
// the ball's body and both bats' bodies, laid out so that nothing touches until a test makes it.
// Each fixture adds its own components to these objects, in the order its scene does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

namespace testing_support {

// Not 1, so that a velocity change of impulse / mass differs from the impulse itself.
inline constexpr float kBallMass = 0.5f;

inline ::testing::AssertionResult near(engine::Vec3 actual, engine::Vec3 expected,
                                       float tolerance = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
    return ::testing::AssertionFailure() << s.str();
}

class Court {
  protected:
    explicit Court(std::uint64_t seed)
        : rt(engine::Runtime::Options{.seed = seed, .headless = true}),
          world(engine::PhysicsWorld::install(rt)) {}

    // The table halves, the floor and the net volume (turned a little so that its forward axis is
    // not z). The floor is tagged "Wall" whatever its name.
    void buildCourt(const std::string& floorName) {
        userTable = &staticBox("UserSideTable", {0.0f, 0.95f, -1.75f}, {3.0f, 0.1f, 3.5f});
        aiTable = &staticBox("AiSideTable", {0.0f, 0.95f, 1.75f}, {3.0f, 0.1f, 3.5f});
        wall = &staticBox(floorName, {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f});
        wall->setTag("Wall");
        netObj = &staticBox("Net", {0.0f, 1.11f, 0.0f}, {3.0f, 0.15f, 0.02f});
        netObj->transform().setEulerAngles({0.0f, 20.0f, 0.0f});
        netObj->getComponent<engine::BoxCollider>()->setTrigger(true);
    }

    // The ball, tagged "ball": floats at `spot`, gravity off, rotation frozen, turned `turn`
    // degrees about y so that its own axes are not the world's.
    void buildBall(engine::Vec3 spot, float turn) {
        ballObj = &rt.createObject("Ball");
        ballObj->setTag("ball");
        ballObj->transform().setPosition(spot);
        ballObj->transform().setEulerAngles({0.0f, turn, 0.0f});
        ballBody = &ballObj->addComponent<engine::RigidBody>();
        ballBody->setMass(kBallMass);
        ballBody->setUseGravity(false);
        ballBody->setConstraints(engine::constraints::FreezeRotation);
        ballCollider = &ballObj->addComponent<engine::SphereCollider>();
        ballCollider->setRadius(0.05f);
    }

    // The player's bat: a frozen body and a trigger blade facing +z.
    void buildUserBat(const std::string& name, engine::Vec3 position) {
        userObj = &bat(name, position, std::nullopt, true, userBody, userCollider);
    }
    // The computer's bat, turned by `angles` when given.
    void buildAiBat(const std::string& name, engine::Vec3 position, bool trigger,
                    std::optional<engine::Vec3> angles = std::nullopt) {
        aiObj = &bat(name, position, angles, trigger, aiBody, aiCollider);
    }

    // A collision-begin record as the receiver sees it from `other`, with the given contact points.
    static engine::Collision contactWith(engine::SceneObject& other,
                                         std::vector<engine::Vec3> points) {
        engine::Collision c;
        c.object = &other;
        c.collider = other.getComponent<engine::Collider>();
        c.rigidbody = other.getComponent<engine::RigidBody>();
        for (engine::Vec3 p : points) c.contacts.push_back({p, {0.0f, 1.0f, 0.0f}, 0.0f});
        return c;
    }

    // A static box that no test will touch through physics unless it places something on it.
    engine::SceneObject& staticBox(const std::string& name, engine::Vec3 position,
                                   engine::Vec3 size) {
        auto& o = rt.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o;
    }

    // Runs `n` frames of `seconds` each.
    void frames(int n, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) rt.frame(seconds);
    }

    engine::Runtime rt;
    engine::PhysicsWorld& world;
    engine::SceneObject* userTable = nullptr;
    engine::SceneObject* aiTable = nullptr;
    engine::SceneObject* wall = nullptr;
    engine::SceneObject* netObj = nullptr;
    engine::SceneObject* ballObj = nullptr;
    engine::RigidBody* ballBody = nullptr;
    engine::SphereCollider* ballCollider = nullptr;
    engine::SceneObject* userObj = nullptr;
    engine::RigidBody* userBody = nullptr;
    engine::CylinderCollider* userCollider = nullptr;
    engine::SceneObject* aiObj = nullptr;
    engine::RigidBody* aiBody = nullptr;
    engine::CylinderCollider* aiCollider = nullptr;

  private:
    engine::SceneObject& bat(const std::string& name, engine::Vec3 position,
                             std::optional<engine::Vec3> angles, bool trigger,
                             engine::RigidBody*& body, engine::CylinderCollider*& blade) {
        auto& o = rt.createObject(name);
        o.transform().setPosition(position);
        if (angles) o.transform().setEulerAngles(*angles);
        body = &o.addComponent<engine::RigidBody>();
        body->setUseGravity(false);
        body->setConstraints(engine::constraints::FreezeAll);
        blade = &o.addComponent<engine::CylinderCollider>();
        blade->setRadius(0.34f);
        blade->setHeight(0.1f);
        blade->setDirection(engine::Axis::Z);
        blade->setTrigger(trigger);
        return o;
    }
};

}  // namespace testing_support
