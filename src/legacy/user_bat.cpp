/*
 * Switches between serving and returning by firstServe. While it is set, collisions are ignored
 * and the trigger sends the ball its Serve message. When the serve lands, the ball makes this
 * collider solid and clears the flag, and contacts become strokes until Reset.
 */
#include "legacy/user_bat.h"

#include <algorithm>

#include "legacy/ai_bat.h"
#include "legacy/rozed_ozarav_ball.h"
#include "legacy/stroke.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::ForceMode;
using engine::Vec3;

int UserBat::points = 0;

void UserBat::onCreate() { firstServe = true; }

void UserBat::onStart() { points = 0; }

void UserBat::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("ball")) return;
    engine::RigidBody* rb = other.attachedRigidBody();
    engine::SceneObject& ball = rb ? rb->object() : other.object();
    ball.sendMessage("Serve", &object());
}

void UserBat::RegisterSpin() { lp = transform().position(); }

void UserBat::onCollisionBegin(const engine::Collision& collision) {
    if (!collision.object || !collision.object->compareTag("ball") || firstServe) return;
    engine::SceneObject& ballObject = legacyBallObject(collision);
    // How far the bat has moved sideways since RegisterSpin last stored its position.
    const float swing = transform().position().x - lp.x;
    if (auto* ball = ballObject.getComponent<RozedOzaravBall>()) ball->batStatus = "ubat";
    legacyTrace(runtime(), "player stroke", transform().position());
    legacyPlaceBall(ballObject, collision, 0.1f);
    // A move from 0.5 to 2.0 is a swing of 1.5, clamped to 1.1, which gives a sideways impulse of
    // 2.2.
    const float s = std::clamp(swing, -kSwingLimit, kSwingLimit);
    if (auto* rb = ballObject.getComponent<engine::RigidBody>()) {
        rb->addForce(transform().forward() * kDrive, ForceMode::Impulse);
        rb->addForce(transform().right() * (s * kSideFactor), ForceMode::Impulse);
        // Read after the ball is placed, so this is the contact's height; a high ball needs less
        // lift.
        const float lift = ballObject.transform().position().y >= kHighBall ? 1.2f : 1.6f;
        rb->addForce(Vec3(0.0f, 1.0f, 0.0f) * lift, ForceMode::Impulse);
    }
    legacyHitEffect(p, particleTexture);
    // Lets the computer's bat chase again; the same clamped swing becomes its next sideways
    // direction.
    AiBat::move = true;
    if (aiBat) aiBat->HitDirection(s);
}

void UserBat::Reset() {
    // Undoes what the ball changed when the serve landed, so the next touch serves again.
    if (auto* col = object().getComponent<engine::Collider>()) col->setTrigger(true);
    if (auto* rb = object().getComponent<engine::RigidBody>()) rb->setKinematic(false);
    firstServe = true;
}

void UserBat::reflect(engine::TypeBuilder<UserBat>& t) {
    t.field("aiBat", &UserBat::aiBat);
    t.field("particleTexture", &UserBat::particleTexture);
    t.field("p", &UserBat::p);
    t.op("RegisterSpin", &UserBat::RegisterSpin);
    t.op("Reset", &UserBat::Reset);
}
