#include "match/table_net.h"

#include "match/ai_player.h"
#include "match/camera_follow.h"
#include "match/human_player.h"
#include "match/ping_pong_ball.h"
#include "match/point_call.h"
#include "platform/physics/physics.h"

using engine::ForceMode;

void Table_Net::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    if (!o.compareTag("ball")) return;
    // The ball component sits on the entering collider's body.
    engine::RigidBody* rb = other.attachedRigidBody();
    engine::SceneObject& ballObject = rb ? rb->object() : o;
    auto* ball = ballObject.getComponent<PingPong_Ball>();
    // A rally that already has its point (or a ball waiting to be served) is not judged again.
    if (!ball || !getCollision || !ball->rallyOpen()) return;
    auto fault = [&](float direction) {
        getCollision = false;
        ++faults_;
        ball->decideRally();
        faultRally_ = ball->resets();
        if (rb) {
            rb->setVelocity({0.0f, 0.0f, 0.0f});
            rb->addForce(transform().forward() * (direction * kKnockBack), ForceMode::Impulse);
        }
        startRoutine(ResetThings(&ballObject.transform()));
    };
    if (ball->batStatus == "abat" && getCollision) {
        fault(1.0f);
        if (userBatScript) {
            userBatScript->AddPoint();
            Camera_Follow::userPoints = std::to_string(userBatScript->points);
        }
    }
    if (ball->batStatus == "ubat" && getCollision) {
        fault(-1.0f);
        if (aiBatScript) {
            aiBatScript->AddPoint();
            Camera_Follow::aiPoints = std::to_string(aiBatScript->points);
        }
    }
    if (!getCollision)  // a fault was given just now
        if (auto* call = runtime().findComponent<PointCall>()) call->call(PointCall::Reason::Net);
}

engine::Routine Table_Net::ResetThings(engine::Transform* other) {
    // Held by handle: the ball may be gone by the time the wait ends.
    engine::Ref<engine::SceneObject> ballRef =
        other ? other->object().ref() : engine::Ref<engine::SceneObject>{};
    engine::wait_seconds wait(1.0f);  // named: see routine.h
    co_await wait;
    // A rally the bounce rule has already reset is over: resetting again would take the ball
    // from whoever is serving the next one.
    if (ballRef)
        if (auto* ball = ballRef->getComponent<PingPong_Ball>();
            ball && ball->resets() == faultRally_)
            ball->Reset();
    getCollision = true;
}

void Table_Net::reflect(engine::TypeBuilder<Table_Net>& t) {
    t.field("userBatScript", &Table_Net::userBatScript);
    t.field("aiBatScript", &Table_Net::aiBatScript);
}
