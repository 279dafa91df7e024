#include "match/ping_pong_ball.h"

#include <algorithm>
#include <cstdio>

#include "match/ai_player.h"
#include "match/human_player.h"
#include "match/level_events.h"
#include "match/point_call.h"
#include "match/pro_play.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "state/game_manager.h"

using engine::ForceMode;
using engine::Vec3;

engine::RigidBody* PingPong_Ball::body() const {
    return object().getComponent<engine::RigidBody>();
}

void PingPong_Ball::onStart() {
    pro = GameManager::Instance().pro;
    if (engine::SceneObject* gc = runtime().findWithTag("GameController"))
        manager_script = gc->getComponentRef<LevelEvents>();
    if (pro)
        if (auto* world = runtime().findService<engine::PhysicsWorld>()) {
            engine::Ref<PingPong_Ball> self = refAs<PingPong_Ball>();
            spinHook_ = world->addStepHook([self](float dt) {
                if (self) self->spinStep(dt);
            });
        }
}

void PingPong_Ball::onDestroy() {
    if (spinHook_)
        if (auto* world = runtime().findService<engine::PhysicsWorld>())
            world->removeStepHook(spinHook_);
    spinHook_ = 0;
}

void PingPong_Ball::spinStep(float dt) {
    if (spin == Vec3(0.0f)) return;
    engine::RigidBody* rb = body();
    if (!rb || rb->isKinematic() || !rb->useGravity()) return;
    rb->addForce(pro_play::magnus(spin, rb->velocity()) * rb->mass(), ForceMode::Force);
    spin /= 1.0f + pro_play::kSpinDecay * dt;
}

// Changes the height only and leaves the velocity, so a ball still rising is put back at 2.2 on
// each call until it turns down.
void PingPong_Ball::keepBelowCeiling() {
    const Vec3 p = transform().position();
    if (p.y > kCeiling) transform().setPosition({p.x, kCeiling, p.z});
}

void PingPong_Ball::onUpdate() {
    keepBelowCeiling();
    if (!pro) watchForRest();
}

void PingPong_Ball::watchForRest() {
    const Vec3 at = transform().position();
    const bool still = lastPlace_ && glm::length(at - *lastPlace_) < kRestMetresPerFrame;
    lastPlace_ = at;
    const bool atServeSpot = glm::length(at - firstpostion) < kServeSpotMetres ||
                             glm::length(at - secondPosition) < kServeSpotMetres;
    if (!still || atServeSpot || !rallyOpen() || firstServe) {
        restingFor_ = 0.0f;
        return;
    }
    restingFor_ += runtime().time().deltaTime;
    if (restingFor_ < kRestDecidesSeconds) return;
    restingFor_ = 0.0f;
    const int counted = std::clamp(groundCount, 0, 4);
    groundCount = 0;
    endAsFourthContact(true, counted);
}
void PingPong_Ball::onLateUpdate() { keepBelowCeiling(); }

void PingPong_Ball::Serve(engine::Transform* t) {
    factor = runtime().random().range(1, 3) == 1 ? -1 : 1;
    reset = true;
    engine::RigidBody* rb = body();
    // Returning here leaves waiting_ as it was, so a serve that launches nothing opens no rally.
    if (!rb || !t) return;
    rb->setUseGravity(true);
    // The three impulses add up: 2.7 down, 12 along the server's forward and 2.8 along the ball's
    // own right, so the sideways part depends on the ball's rotation and not on the paddle's.
    rb->addForce(Vec3(0.0f, -1.0f, 0.0f) * 2.7f, ForceMode::Impulse);
    rb->addForce(t->forward() * speed, ForceMode::Impulse);
    rb->addForce(transform().right() * (1.4f * 2.0f), ForceMode::Impulse);
    firstServe = true;
    waiting_ = false;
}

void PingPong_Ball::ServeWith(Vec3 velocity, Vec3 spinGiven) {
    factor = runtime().random().range(1, 3) == 1 ? -1 : 1;
    reset = true;
    engine::RigidBody* rb = body();
    if (!rb) return;
    rb->setUseGravity(true);
    rb->setVelocity(velocity);
    spin = spinGiven;
    firstServe = true;
    waiting_ = false;
}

// Tests and claims in one call: the first caller gets true, later ones false until the ball has
// been reset and served again. Call it only when the point will really be given.
bool PingPong_Ball::decideRally() {
    if (!rallyOpen()) return false;
    decided_ = true;
    return true;
}

void PingPong_Ball::onCollisionBegin(const engine::Collision& collision) {
    if (!collision.object) return;
    const std::string& name = collision.object->name();
    const std::string& tag = collision.object->tag();
    if (pro && (name == "UserSideTable" || name == "AiSideTable"))
        if (engine::RigidBody* rb = body()) {
            // The bounce has turned the ball up; its spin now kicks it on or checks it.
            Vec3 v = rb->velocity();
            if (v.y > 0.0f && spin != Vec3(0.0f)) {
                pro_play::spinBounce(v, spin);
                rb->setVelocity(v);
            }
            if (pro_play::tracing()) {
                const Vec3 p = transform().position();
                std::fprintf(stderr, "pro bounce: %s at %.2f %.2f velocity %.2f %.2f %.2f\n",
                             name.c_str(), p.x, p.z, v.x, v.y, v.z);
            }
        }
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
            endAsFourthContact(false, seen + 1);
        }
    }
}

void PingPong_Ball::endAsFourthContact(bool atRest, int contacts) {
    // The point goes against the side whose half was touched last; none before a stroke, and
    // none when the net has already charged this rally.
    const bool userSide = tableSideName && *tableSideName == "UserSideTable";
    const bool aiSide = tableSideName && *tableSideName == "AiSideTable";
    const bool hitter = batStatus == "abat" || batStatus == "ubat";
    if (hitter && (userSide || aiSide) && decideRally()) {
        if (userSide && aiBatScript) aiBatScript->AddPoint();
        if (aiSide && userBatScript) userBatScript->AddPoint();
        if (contacts > 0) callPoint(contacts, userSide);
    } else if (atRest && decideRally()) {
        // A ball that came to rest before touching a half: against whoever struck it last, the
        // server while the serve is still under way.
        const bool againstUser = firstServe ? !ai_serve : batStatus == "ubat";
        if (againstUser && aiBatScript) aiBatScript->AddPoint();
        if (!againstUser && userBatScript) userBatScript->AddPoint();
    }
    Reset();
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
    spin = Vec3(0.0f);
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
