// The legacy rally set built in code on a headless runtime: the ball, both bats with their hit
// effects, the two table halves, a "Wall", the net volume and the camera, wired directly and laid
// out so that nothing touches until a test makes it. Most tests call the entry points with
// hand-made collision records to isolate one rule.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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
#include "support/court.h"

namespace legacy_test {

using engine::Vec3;

using testing_support::kBallMass;
using testing_support::near;

class LegacyTest : public ::testing::Test, public testing_support::Court {
  protected:
    LegacyTest() : Court(77) {}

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
        buildCourt("Wall");
        net = &netObj->addComponent<Net>();

        buildBall(kServeSpot, 30.0f);
        ball = &ballObj->addComponent<RozedOzaravBall>();

        buildUserBat("UserBat", {0.0f, 1.45f, -4.6f});
        user = &userObj->addComponent<UserBat>();
        userEffect = &effect("UserEffect", *userObj);

        buildAiBat("AiBat", kAiHome, false);
        ai = &aiObj->addComponent<AiBat>();
        ai->batSpeed = 8.0f;
        aiEffect = &effect("AiEffect", *aiObj);

        cameraObj = &rt.createObject("Main Camera");
        cameraObj->transform().setPosition({0.0f, 3.2f, -8.6f});
        camera = &cameraObj->addComponent<CameraFollow>();
        camera->speed = 3.0f;
        camera->bat = userObj->ref();

        texture = engine::Texture::solid("hit", 4, 4, {1.0f, 0.8f, 0.2f, 1.0f});
        ball->userBatScript = user->refAs<UserBat>();
        ball->aiBatScript = ai->refAs<AiBat>();
        user->aiBat = ai->refAs<AiBat>();
        user->p = userEffect->object().ref();
        user->particleTexture = texture;
        ai->ball = ballObj->ref();
        ai->p = aiEffect->object().ref();
        ai->particleTexture = texture;
    }

    void ballTouches(engine::SceneObject& other) {
        ball->onCollisionBegin(contactWith(other, {other.transform().position()}));
    }

    // The serve is in: the player's bat returns from now on.
    void rallyUnderway() { user->firstServe = false; }

    // Used both to place the ball and as the spot where a reset must return it; kAiHome does the
    // same for the computer's bat.
    static constexpr Vec3 kServeSpot{-0.4f, 1.5f, -3.9f};
    static constexpr Vec3 kAiHome{0.0f, 1.55f, 4.6f};

    Net* net = nullptr;
    RozedOzaravBall* ball = nullptr;
    UserBat* user = nullptr;
    engine::ParticleQuads* userEffect = nullptr;
    AiBat* ai = nullptr;
    engine::ParticleQuads* aiEffect = nullptr;
    engine::SceneObject* cameraObj = nullptr;
    CameraFollow* camera = nullptr;
    engine::TextureRef texture;

  private:
    engine::ParticleQuads& effect(const std::string& name, engine::SceneObject& bat) {
        auto& o = rt.createObject(name, &bat);
        o.transform().setPosition(bat.transform().position());
        return o.addComponent<engine::ParticleQuads>();
    }
};

}  // namespace legacy_test
