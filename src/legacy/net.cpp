#include "legacy/net.h"

#include "legacy/rozed_ozarav_ball.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

void Net::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("ball")) return;
    engine::RigidBody* rb = other.attachedRigidBody();
    engine::SceneObject& ballObject = rb ? rb->object() : other.object();
    auto* ball = ballObject.getComponent<RozedOzaravBall>();
    if (!ball) return;
    auto fault = [&](float direction) {
        getCollision = false;
        if (rb) {
            rb->setVelocity({0.0f, 0.0f, 0.0f});
            rb->addForce(transform().forward() * (direction * kKnockBack),
                         engine::ForceMode::Impulse);
        }
        startRoutine(ResetThings(&ballObject.transform()));
    };
    if (ball->batStatus == "abat" && getCollision) {
        fault(1.0f);
        legacyScore(true, runtime());
    }
    if (ball->batStatus == "ubat" && getCollision) {
        fault(-1.0f);
        legacyScore(false, runtime());
    }
}

engine::Routine Net::ResetThings(engine::Transform* other) {
    // Held by handle: the ball may be gone when the wait ends.
    engine::Ref<RozedOzaravBall> ball;
    if (other) ball = other->object().getComponentRef<RozedOzaravBall>();
    const int resetsBefore = ball ? ball->resets() : 0;
    engine::wait_seconds wait(resetDelay);  // named: see routine.h
    co_await wait;
    // A ball that already ended the rally on the floor is serving again: leave that rally be.
    if (ball && ball->resets() == resetsBefore) ball->Reset();
    getCollision = true;
}

void Net::reflect(engine::TypeBuilder<Net>& t) {
    t.field("getCollision", &Net::getCollision);
    t.field("resetDelay", &Net::resetDelay);
    t.op("ResetThings", &Net::ResetThings);
}
