// The legacy rally set built in code on a headless runtime: the ball, both bats with their hit
// effects, the two table halves, a "Wall", the net volume and the camera, wired directly and laid
// out so that nothing touches until a test makes it. Most tests call the entry points with
// hand-made collision records to isolate one rule.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/ai_bat.h"
#include "legacy/camera_follow.h"
#include "legacy/net.h"
#include "legacy/register.h"
#include "legacy/rozed_ozarav_ball.h"
#include "legacy/user_bat.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/render/particle_quads.h"
#include "platform/render/render_world.h"

namespace legacy_test {

using engine::Vec3;

// Not 1, so that a velocity change of impulse / mass differs from the impulse itself.
inline constexpr float kBallMass = 0.5f;

// Compares each component on its own, with the tolerance itself still accepted. A NaN component
// fails, since its comparison is false. The result carries both vectors, so a failing EXPECT_TRUE
// prints them instead of a bare false.
inline ::testing::AssertionResult near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
      << ", " << expected.y << ", " << expected.z << ")";
    return ::testing::AssertionFailure() << s.str();
}

// Each test gets a new runtime and a newly built scene, but the static scores, texts and the
// computer's move flag are shared by the whole process and are set again in SetUp. The raw
// pointers refer to objects made through the runtime and do not own them, so a test that destroys
// an object must not use its pointer afterwards.
class LegacyTest : public ::testing::Test {
  protected:
    // The fixed seed makes random choices repeat from run to run, which tests that count random
    // outcomes rely on.
    LegacyTest()
        : rt(engine::Runtime::Options{.seed = 77, .headless = true}),
          world(engine::PhysicsWorld::install(rt)) {}

    void SetUp() override {
        // The shared statics outlive a test: start each as a fresh process would.
        UserBat::points = 0;
        AiBat::points = 0;
        // The computer's bat tracks the ball only while this is set, so it stays at home during
        // frames until a test or a stroke gives it the turn.
        AiBat::move = false;
        // The score texts are stored apart from the points, so zeroing the points alone would
        // leave the old texts standing.
        CameraFollow::userPoints = "0";
        CameraFollow::aiPoints = "0";
        // Logging is a process-wide switch, and the serve test reads the logged lines.
        engine::log::setEnabled(true);
        engine::registerPhysicsComponents();
        engine::registerDrawingComponents();
        engine::registerParticleComponents();
        registerLegacyComponents();
        build();
        rt.frame(1.0f / 60.0f);  // start pass
    }

    void build() {
        // The top of the table lies at 0.95 + 0.05 = 1.0. The halves cover z from -3.5 to 0 and
        // from 0 to 3.5, so they meet under the net, and the serving spot at z -3.9 is 0.4 beyond
        // the player's edge.
        userTable = &staticBox("UserSideTable", {0.0f, 0.95f, -1.75f}, {3.0f, 0.1f, 3.5f});
        aiTable = &staticBox("AiSideTable", {0.0f, 0.95f, 1.75f}, {3.0f, 0.1f, 3.5f});
        // This box serves as the floor: its centre at -0.5 and its height of 1 put the top at y 0.
        wall = &staticBox("Wall", {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f});
        wall->setTag("Wall");
        netObj = &staticBox("Net", {0.0f, 1.11f, 0.0f}, {3.0f, 0.15f, 0.02f});
        netObj->transform().setEulerAngles({0.0f, 20.0f, 0.0f});  // its forward axis is not z
        // As a trigger the net reports the ball without stopping it. Its volume spans y 1.035 to
        // 1.185, just above the table top.
        netObj->getComponent<engine::BoxCollider>()->setTrigger(true);
        net = &netObj->addComponent<Net>();

        ballObj = &rt.createObject("Ball");
        ballObj->setTag("ball");
        ballObj->transform().setPosition(kServeSpot);
        ballObj->transform().setEulerAngles(
            {0.0f, 30.0f, 0.0f});  // its own axes are not the world's
        ballBody = &ballObj->addComponent<engine::RigidBody>();
        ballBody->setMass(kBallMass);
        // Without gravity the ball rests at the serving spot through any number of frames until a
        // serve switches gravity on.
        ballBody->setUseGravity(false);
        // The serve drives along the ball's own axes, so a contact must not turn the ball away
        // from its 30 degrees.
        ballBody->setConstraints(engine::constraints::FreezeRotation);
        ballObj->addComponent<engine::SphereCollider>().setRadius(0.05f);
        ball = &ballObj->addComponent<RozedOzaravBall>();

        userObj = &rt.createObject("UserBat");
        // The bat starts 0.7 behind the ball along z (-4.6 against -3.9), which keeps the start
        // frame from setting off a serve.
        userObj->transform().setPosition({0.0f, 1.45f, -4.6f});
        userBody = &batBody(*userObj);
        // The player's blade starts as a trigger because its first meeting with the ball is the
        // serve; the computer's blade is solid from the start.
        userCollider = &batBlade(*userObj, true);
        user = &userObj->addComponent<UserBat>();
        userEffect = &effect("UserEffect", *userObj);

        aiObj = &rt.createObject("AiBat");
        aiObj->transform().setPosition(kAiHome);
        aiBody = &batBody(*aiObj);
        aiCollider = &batBlade(*aiObj, false);
        ai = &aiObj->addComponent<AiBat>();
        // Tracking covers frame time times this value of the remaining way: 0.05 s gives 0.4.
        // Expected positions in the tests are worked out from it, as they are from the camera's
        // speed of 3 below.
        ai->batSpeed = 8.0f;
        aiEffect = &effect("AiEffect", *aiObj);

        cameraObj = &rt.createObject("Main Camera");
        cameraObj->transform().setPosition({0.0f, 3.2f, -8.6f});
        camera = &cameraObj->addComponent<CameraFollow>();
        camera->speed = 3.0f;
        camera->bat = userObj->ref();

        texture = engine::Texture::solid("hit", 4, 4, {1.0f, 0.8f, 0.2f, 1.0f});
        // The ball and the bats refer to one another, so the wiring waits until all their
        // components exist.
        ball->userBatScript = user->refAs<UserBat>();
        ball->aiBatScript = ai->refAs<AiBat>();
        user->aiBat = ai->refAs<AiBat>();
        // The bat holds the effect's object, not its particle component, so a test can clear it or
        // put in an object that has no particles.
        user->p = userEffect->object().ref();
        user->particleTexture = texture;
        ai->ball = ballObj->ref();
        ai->p = aiEffect->object().ref();
        ai->particleTexture = texture;
    }

    // A collision-begin record as the receiver sees it from `other`, with the given contact points.
    static engine::Collision contactWith(engine::SceneObject& other, std::vector<Vec3> points) {
        engine::Collision c;
        c.object = &other;
        c.collider = other.getComponent<engine::Collider>();
        c.rigidbody = other.getComponent<engine::RigidBody>();
        // An empty list leaves the record without contacts, the case in which a bat strikes the
        // ball from where it is. The other two values are the same for every point.
        for (Vec3 p : points) c.contacts.push_back({p, {0.0f, 1.0f, 0.0f}, 0.0f});
        return c;
    }
    // The contact point is the other object's centre, not a point on its surface, so this suits
    // rules that look at what was touched rather than where.
    void ballTouches(engine::SceneObject& other) {
        ball->onCollisionBegin(contactWith(other, {other.transform().position()}));
    }

    engine::SceneObject& staticBox(const std::string& name, Vec3 position, Vec3 size) {
        auto& o = rt.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    // The default step is a sixtieth of a second, so 40 frames are about 0.67 s of game time.
    void frames(int n, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) rt.frame(seconds);
    }
    // The serve is in: the player's bat returns from now on.
    void rallyUnderway() { user->firstServe = false; }

    // Used both to place the ball and as the spot where a reset must return it; kAiHome does the
    // same for the computer's bat.
    static constexpr Vec3 kServeSpot{-0.4f, 1.5f, -3.9f};
    static constexpr Vec3 kAiHome{0.0f, 1.55f, 4.6f};

    // Must stay declared before world: members are initialised in this order, and installing the
    // physics needs a finished runtime.
    engine::Runtime rt;
    engine::PhysicsWorld& world;
    engine::SceneObject* userTable = nullptr;
    engine::SceneObject* aiTable = nullptr;
    engine::SceneObject* wall = nullptr;
    engine::SceneObject* netObj = nullptr;
    Net* net = nullptr;
    engine::SceneObject* ballObj = nullptr;
    engine::RigidBody* ballBody = nullptr;
    RozedOzaravBall* ball = nullptr;
    engine::SceneObject* userObj = nullptr;
    engine::RigidBody* userBody = nullptr;
    engine::CylinderCollider* userCollider = nullptr;
    UserBat* user = nullptr;
    engine::ParticleQuads* userEffect = nullptr;
    engine::SceneObject* aiObj = nullptr;
    engine::RigidBody* aiBody = nullptr;
    engine::CylinderCollider* aiCollider = nullptr;
    AiBat* ai = nullptr;
    engine::ParticleQuads* aiEffect = nullptr;
    engine::SceneObject* cameraObj = nullptr;
    CameraFollow* camera = nullptr;
    engine::TextureRef texture;

  private:
    // Gravity is off and all axes are frozen, so contacts cannot push a bat away from where a test
    // puts it.
    static engine::RigidBody& batBody(engine::SceneObject& o) {
        auto& rb = o.addComponent<engine::RigidBody>();
        rb.setUseGravity(false);
        rb.setConstraints(engine::constraints::FreezeAll);
        return rb;
    }
    static engine::CylinderCollider& batBlade(engine::SceneObject& o, bool trigger) {
        auto& c = o.addComponent<engine::CylinderCollider>();
        c.setRadius(0.34f);
        c.setHeight(0.1f);
        // The cylinder's axis lies along z, so the flat face of the blade looks down the table.
        c.setDirection(engine::Axis::Z);
        c.setTrigger(trigger);
        return c;
    }
    engine::ParticleQuads& effect(const std::string& name, engine::SceneObject& bat) {
        auto& o = rt.createObject(name, &bat);
        o.transform().setPosition(bat.transform().position());
        return o.addComponent<engine::ParticleQuads>();
    }
};

}  // namespace legacy_test
