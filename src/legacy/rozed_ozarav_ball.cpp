/*
 * Carries a rally from serve to point. Serve switches gravity on and launches the ball; collisions
 * then record the table half last touched, complete the serve on the computer's half and count
 * wall contacts. The second wall contact calls Reset, which returns the ball and both bats to
 * their serving state, and then awards the point through legacyScore. The net scores through the
 * same function.
 */
#include "legacy/rozed_ozarav_ball.h"

#include <cstdio>
#include <cstdlib>

#include "legacy/ai_bat.h"
#include "legacy/camera_follow.h"
#include "legacy/user_bat.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::ForceMode;
using engine::Vec3;

namespace {
// TT_LEGACY_TRACE=1 prints every point with its time, to follow a long headless run.
bool traceOn() {
    // Read once, at the first call; later changes to the environment have no effect. Unset, empty
    // or starting with '0' means off.
    static const bool on = [] {
        const char* v = std::getenv("TT_LEGACY_TRACE");
        return v && *v && *v != '0';
    }();
    return on;
}
}  // namespace

void legacyTrace(engine::Runtime& runtime, const char* event, engine::Vec3 where) {
    if (traceOn())
        std::fprintf(stderr, "legacy %s at %.2f s: (%.2f, %.2f, %.2f)\n", event,
                     runtime.time().time, where.x, where.y, where.z);
}

void legacyScore(bool player, engine::Runtime& runtime) {
    if (player) {
        // The counts are statics on the bats and the texts statics on the camera, so the ball and
        // the net can score without holding references to them.
        UserBat::points += 1;
        CameraFollow::userPoints = std::to_string(UserBat::points);
    } else {
        AiBat::points += 1;
        CameraFollow::aiPoints = std::to_string(AiBat::points);
    }
    if (traceOn())
        std::fprintf(stderr, "legacy point %s at %.2f s: player %d computer %d\n",
                     player ? "player" : "computer", runtime.time().time, UserBat::points,
                     AiBat::points);
}

// Looked up on each call; null when the object has no rigid body, which both callers check.
engine::RigidBody* RozedOzaravBall::body() const {
    return object().getComponent<engine::RigidBody>();
}

void RozedOzaravBall::onStart() { firstpostion = transform().position(); }

void RozedOzaravBall::Reset() {
    ++resets_;
    if (engine::RigidBody* rb = body()) {
        // Without gravity or velocity the ball hangs at the serving spot until the next Serve.
        rb->setUseGravity(false);
        rb->setVelocity({0.0f, 0.0f, 0.0f});
    }
    transform().setPosition(firstpostion);
    if (aiBatScript) aiBatScript->Reset();
    if (userBatScript) userBatScript->Reset();
}

void RozedOzaravBall::Serve(engine::Transform* t) {
    engine::log::info("jago ");
    legacyTrace(runtime(), "serve", transform().position());
    engine::RigidBody* rb = body();
    if (rb) {
        rb->setUseGravity(true);
        // The downward push sends the serve into the table while the forward impulse, 12 by
        // default, carries it across.
        rb->addForce(Vec3(0.0f, -1.0f, 0.0f) * 2.7f, ForceMode::Impulse);
        rb->addForce(transform().forward() * speed, ForceMode::Impulse);
        // Either sign gives a sideways impulse of 0.4 * 2 = 0.8, so serves alternate at random
        // between two directions.
        const float a = runtime().random().range(1, 3) == 1 ? 0.4f : -0.4f;
        rb->addForce(transform().right() * (a * 2.0f), ForceMode::Impulse);
    }
    // A null transform leaves the handle empty, and the bat's switch to returning is then skipped
    // when the serve lands.
    batTransform = t ? t->object().ref() : engine::Ref<engine::SceneObject>{};
    firstServe = true;
}

void RozedOzaravBall::onCollisionBegin(const engine::Collision& collision) {
    if (!collision.object) return;
    const std::string& name = collision.object->name();
    if (name == "UserSideTable") {
        // Stores where the bat is at this bounce; its next stroke measures the swing from there.
        if (userBatScript) userBatScript->RegisterSpin();
        tableSideName = "UserSideTable";
    }
    if (name == "AiSideTable") {
        if (firstServe) {
            // The serve is in: the serving bat turns solid and returns from now on.
            if (batTransform) {
                if (auto* col = batTransform->getComponent<engine::Collider>())
                    col->setTrigger(false);
                // A kinematic body is not pushed about by the ball's impact.
                if (auto* rb = batTransform->getComponent<engine::RigidBody>())
                    rb->setKinematic(true);
                if (auto* bat = batTransform->getComponent<UserBat>()) bat->firstServe = false;
            }
            firstServe = false;
        }
        tableSideName = "AiSideTable";
    }
    if (name == "UserSideTable" || name == "AiSideTable" || name == "Wall")
        legacyTrace(runtime(), name.c_str(), transform().position());
    if (name == "Wall") {
        groundCount += 1;
        // The first contact is only counted; the second ends the rally and starts the count over.
        if (groundCount == 2) {
            // Reset leaves batStatus and tableSideName alone, so the point can still be judged
            // after it.
            Reset();
            groundCount = 0;
            // The side of the last bounce loses the point, whoever struck last; none before a
            // stroke or a bounce.
            if (batStatus == "abat" || batStatus == "ubat") {
                if (tableSideName == "UserSideTable")
                    legacyScore(false, runtime());
                else if (tableSideName == "AiSideTable")
                    legacyScore(true, runtime());
            }
        }
    }
}

void RozedOzaravBall::reflect(engine::TypeBuilder<RozedOzaravBall>& t) {
    t.field("userBatScript", &RozedOzaravBall::userBatScript);
    t.field("aiBatScript", &RozedOzaravBall::aiBatScript);
    t.field("batStatus", &RozedOzaravBall::batStatus);
    t.field("speed", &RozedOzaravBall::speed);
    t.field("batTransform", &RozedOzaravBall::batTransform);
    t.op("Serve", &RozedOzaravBall::Serve);
    t.op("Reset", &RozedOzaravBall::Reset);
}
