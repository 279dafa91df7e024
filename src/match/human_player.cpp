/*
 * Turns contact between paddle and ball into a serve or a stroke, and keeps the player's score.
 * Both contact callbacks act only while AI_Player::move is false, and serving or striking sets it,
 * so further touches do nothing until the turn comes back. Between contacts onUpdate maintains
 * trailing copies of the paddle's position, and stroke() takes its swing and power from the
 * paddle's lead over them.
 */
#include "match/human_player.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "match/ai_player.h"
#include "match/game_controller.h"
#include "state/game_manager.h"
#include "match/ping_pong_ball.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::ForceMode;
using engine::Vec3;

void Human_Player::onCreate() { firstServe = true; }

void Human_Player::onStart() {
    points = 0;
    pro = GameManager::Instance().pro;
    trail_ = transform().position();
}

void Human_Player::onUpdate() {
    // At a rate of 5 the trailing point settles about 0.2 s behind a steady drag, so 2 units per
    // second leaves a swing of about 0.4.
    if (canMoveWithMouse)
        lp = engine::lerp(lp, transform().position(), runtime().time().deltaTime * 5.0f);
    if (pro)
        trail_ = engine::lerp(trail_, transform().position(), runtime().time().deltaTime * 5.0f);
}

float Human_Player::proStrokeLift(engine::SceneObject& ballObject, engine::RigidBody& rb) {
    // A stroke made with a moving paddle lifts the ball just enough to pass the net with room,
    // from whatever height it was met at: where it lands is then up to the swing and the pace.
    if (!tableRead_) {
        table_ = pro_play::readTable(runtime(), &ballObject);
        tableRead_ = true;
    }
    const float netZ = 0.0f;
    // The drive and the sideways push are given already: the ball's speed toward the net.
    const float vy = pro_play::liftToCross(table_, ballObject.transform().position(),
                                           rb.velocity().z, netZ, table_.netClearance() + kNetRoom);
    // An impulse is mass times change of speed, so the wanted upward speed is scaled by mass; the
    // limit applies to the impulse, not the speed.
    return std::clamp(vy * rb.mass(), -kMaxLift, kMaxLift);
}

float Human_Player::strokePower() const {
    const Vec3 lead = transform().position() - trail_;
    // Height is ignored: a resting paddle tends to 0, a lead of half kFullStrokeMotion gives 0.5,
    // and longer leads stop at 1.
    return std::clamp(std::sqrt(lead.x * lead.x + lead.z * lead.z) / kFullStrokeMotion, 0.0f, 1.0f);
}

void Human_Player::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    if (!o.compareTag("ball")) return;
    if (firstServe && !AI_Player::move) {
        o.sendMessage("Serve", &object());
        // Passing the turn here also keeps the test at the end of this method from adding a stroke
        // to the same contact.
        AI_Player::move = true;
        if (auto* ball = o.getComponent<PingPong_Ball>()) {
            ball->groundCount = 0;
            ball->PlaySoundRacket();
        }
        firstServe = false;
        ++serves_;
    }
    if (!firstServe && !AI_Player::move) stroke(o, true);
}

void Human_Player::onCollisionBegin(const engine::Collision& collision) {
    if (!collision.object || !collision.object->compareTag("ball")) return;
    if (!firstServe && !AI_Player::move) stroke(*collision.object, false);
}

void Human_Player::stroke(engine::SceneObject& ballObject, bool viaTrigger) {
    const float swing = transform().position().x - lp.x;
    if (!viaTrigger) {
        std::ostringstream line;
        line << "swing" << swing;
        engine::log::info(line.str());
    }
    auto* ball = ballObject.getComponent<PingPong_Ball>();
    if (ball) {
        ball->batStatus = "ubat";
        ball->groundCount = 0;
        if (viaTrigger) ball->PlaySoundRacket();
    }
    if (auto* rb = ballObject.getComponent<engine::RigidBody>()) {
        // The incoming speed is dropped so that the impulses below alone shape the return.
        rb->setVelocity({0.0f, 0.0f, 0.0f});
        const float power = pro ? strokePower() : 1.0f;
        // Power 0 gives kBlockDrive and power 1 the full kDrive, which the classic mode always
        // uses.
        const float drive = pro ? kBlockDrive + (kDrive - kBlockDrive) * power : kDrive;
        rb->addForce(transform().forward() * drive, ForceMode::Impulse);
        const float s = std::clamp(swing, -kSwingLimit, kSwingLimit);
        rb->addForce(transform().right() * s * kSideFactor, ForceMode::Impulse);
        float lift = ballObject.transform().position().y < kLowBall ? 1.6f : 1.2f;
        // This has to follow the drive and side impulses, because proStrokeLift reads the ball's
        // speed toward the net from the body.
        if (pro) lift = kBlockLift + (proStrokeLift(ballObject, *rb) - kBlockLift) * power;
        rb->addForce(Vec3(0.0f, 1.0f, 0.0f) * lift, ForceMode::Impulse);
        AI_Player::move = true;
        if (aiBat) aiBat->hitDirection = s;
    } else {
        // The turn passes even when the ball has no rigid body to push.
        AI_Player::move = true;
    }
    ++strokes_;
}

void Human_Player::AddPoint() {
    if (gc_ && gc_->game_over) return;
    // The counter rises before the referee is told, since it reads this value: the other way
    // round, the eleventh point would be seen as 10.
    points += 1;
    if (gc_) gc_->PlayerPoint();
    if (show_points) show_points->text = std::to_string(points);
}

void Human_Player::Reset() {
    // The collider becomes a trigger again because only onTriggerEnter can serve; a solid contact
    // is ignored while firstServe is set.
    if (canMoveWithMouse)
        if (auto* col = object().getComponent<engine::Collider>()) col->setTrigger(true);
    if (auto* rb = object().getComponent<engine::RigidBody>()) rb->setKinematic(false);
    firstServe = true;
}

void Human_Player::reflect(engine::TypeBuilder<Human_Player>& t) {
    t.field("gc_", &Human_Player::gc_);
    t.field("aiBat", &Human_Player::aiBat);
    t.field("show_points", &Human_Player::show_points);
    t.field("canMoveWithMouse", &Human_Player::canMoveWithMouse);
    t.op("AddPoint", &Human_Player::AddPoint);
    t.op("Reset", &Human_Player::Reset);
    t.op("RegisterSpin", &Human_Player::RegisterSpin);
}
