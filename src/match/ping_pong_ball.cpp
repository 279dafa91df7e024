#include "match/ping_pong_ball.h"

#include <algorithm>

#include "match/ai_player.h"
#include "state/game_manager.h"
#include "match/human_player.h"
#include "match/level_events.h"
#include "match/point_call.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::ForceMode;
using engine::Vec3;

engine::RigidBody* PingPong_Ball::body() const {
    return object().getComponent<engine::RigidBody>();
}

void PingPong_Ball::onStart() {
    pro = GameManager::Instance().pro;
    if (engine::SceneObject* gc = runtime().findWithTag("GameController"))
        manager_script = gc->getComponentRef<LevelEvents>();
}

void PingPong_Ball::keepBelowCeiling() {
    const Vec3 p = transform().position();
    if (p.y > kCeiling) transform().setPosition({p.x, kCeiling, p.z});
}

void PingPong_Ball::onUpdate() { keepBelowCeiling(); }
void PingPong_Ball::onLateUpdate() { keepBelowCeiling(); }

void PingPong_Ball::Serve(engine::Transform* t) {
    factor = runtime().random().range(1, 3) == 1 ? -1 : 1;
    reset = true;
    engine::RigidBody* rb = body();
    if (!rb || !t) return;
    rb->setUseGravity(true);
    rb->addForce(Vec3(0.0f, -1.0f, 0.0f) * 2.7f, ForceMode::Impulse);
    rb->addForce(t->forward() * speed, ForceMode::Impulse);
    rb->addForce(transform().right() * (1.4f * 2.0f), ForceMode::Impulse);
    firstServe = true;
    waiting_ = false;
}

bool PingPong_Ball::decideRally() {
    if (!rallyOpen()) return false;
    decided_ = true;
    return true;
}

void PingPong_Ball::onCollisionBegin(const engine::Collision& collision) {
    if (!collision.object) return;
    const std::string& name = collision.object->name();
    const std::string& tag = collision.object->tag();
    if (name == "UserSideTable") {
        if (manager_script) manager_script->HitSound(0);
        if (userBatScript) userBatScript->RegisterSpin();
        tableSideName = "UserSideTable";
        if (soundTable) soundTable->play();
    }
    if (name == "AiSideTable") {
        if (manager_script) manager_script->HitSound(0);
        if (firstServe) {
            // The serve has landed on the computer's half: the rally proper begins.
            if (UserbatTransform) {
                if (auto* rb = UserbatTransform->getComponent<engine::RigidBody>())
                    rb->setKinematic(true);
                if (auto* hp = UserbatTransform->getComponent<Human_Player>())
                    hp->firstServe = false;
            }
            if (AibatTransform) {
                if (auto* col = AibatTransform->getComponent<engine::Collider>())
                    col->setTrigger(false);
                if (auto* rb = AibatTransform->getComponent<engine::RigidBody>())
                    rb->setKinematic(true);
                if (auto* ai = AibatTransform->getComponent<AI_Player>()) ai->firstServe = false;
            }
            firstServe = false;
        }
        if (soundTable) soundTable->play();
        tableSideName = "AiSideTable";
    }
    if (tag == "Wall" || name == "UserSideTable" || name == "AiSideTable") {
        const int seen = std::clamp(groundCount, 0, 3);
        contacts_[static_cast<std::size_t>(seen)] =
            name == "UserSideTable" ? 'U' : (name == "AiSideTable" ? 'A' : 'W');
        groundCount += 1;
        if (pro && tag == "Wall") groundCount = std::max(groundCount, 4);
        if (groundCount >= 4) {
            groundCount = 0;
            // The point goes against the side whose half was touched last; none before a stroke,
            // and none when the net has already charged this rally.
            const bool userSide = tableSideName && *tableSideName == "UserSideTable";
            const bool aiSide = tableSideName && *tableSideName == "AiSideTable";
            const bool hitter = batStatus == "abat" || batStatus == "ubat";
            if (hitter && (userSide || aiSide) && decideRally()) {
                if (userSide && aiBatScript) aiBatScript->AddPoint();
                if (aiSide && userBatScript) userBatScript->AddPoint();
                callPoint(seen + 1, userSide);
            }
            Reset();
        }
    }
}

void PingPong_Ball::callPoint(int contacts, bool userSide) const {
    auto* call = runtime().findComponent<PointCall>();
    if (!call) return;
    const bool userHit = batStatus == "ubat";
    const char hitterHalf = userHit ? 'U' : 'A';
    std::array<PointCall::Contact, 4> seen{};
    for (int i = 0; i < contacts; ++i) {
        const char c = contacts_[static_cast<std::size_t>(i)];
        seen[static_cast<std::size_t>(i)] = c == 'W'          ? PointCall::Contact::Wall
                                            : c == hitterHalf ? PointCall::Contact::HitterHalf
                                                              : PointCall::Contact::ReceiverHalf;
    }
    call->call(PointCall::bounceReason(std::span(seen.data(), static_cast<std::size_t>(contacts)),
                                       userSide == userHit));
}

void PingPong_Ball::Reset() {
    reset = false;
    ++resets_;
    decided_ = false;
    waiting_ = true;
    // The server follows from the score alone (two serves each, the player first), so a reset
    // that awarded nothing, or a second reset of the same rally, cannot hand the serve over.
    const int total =
        (userBatScript ? userBatScript->points : 0) + (aiBatScript ? aiBatScript->points : 0);
    ai_serve = (total / 2) % 2 == 1;
    if (engine::RigidBody* rb = body()) {
        rb->setUseGravity(false);
        rb->setVelocity({0.0f, 0.0f, 0.0f});
    }
    transform().setPosition(ai_serve ? secondPosition : firstpostion);
    if (aiBatScript) aiBatScript->Reset();
    if (userBatScript) userBatScript->Reset();
    // After the paddles' reset, which drops a serve start still pending from an earlier rally.
    if (ai_serve && aiBatScript) aiBatScript->AIServe();
}

void PingPong_Ball::PlaySoundTable() {
    if (soundTable) soundTable->play();
}

void PingPong_Ball::PlaySoundRacket() {
    if (soundRacket) soundRacket->play();
}

void PingPong_Ball::reflect(engine::TypeBuilder<PingPong_Ball>& t) {
    t.field("soundTable", &PingPong_Ball::soundTable);
    t.field("soundRacket", &PingPong_Ball::soundRacket);
    t.field("userBatScript", &PingPong_Ball::userBatScript);
    t.field("aiBatScript", &PingPong_Ball::aiBatScript);
    t.field("batStatus", &PingPong_Ball::batStatus);
    t.field("firstpostion", &PingPong_Ball::firstpostion);
    t.field("secondPosition", &PingPong_Ball::secondPosition);
    t.field("UserbatTransform", &PingPong_Ball::UserbatTransform);
    t.field("AibatTransform", &PingPong_Ball::AibatTransform);
    t.field("ai_serve", &PingPong_Ball::ai_serve);
    t.op("Serve", &PingPong_Ball::Serve);
    t.op("Reset", &PingPong_Ball::Reset);
    t.op("PlaySoundTable", &PingPong_Ball::PlaySoundTable);
    t.op("PlaySoundRacket", &PingPong_Ball::PlaySoundRacket);
}
