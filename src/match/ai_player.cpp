#include "match/ai_player.h"

#include <algorithm>
#include <cmath>

#include "match/game_controller.h"
#include "match/human_player.h"
#include "match/ping_pong_ball.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "state/game_manager.h"

using engine::ForceMode;
using engine::Vec3;

bool AI_Player::move = false;

void AI_Player::onCreate() { firstServe = true; }

void AI_Player::onStart() {
    points = 0;
    firstPostion = transform().position();
    move = false;
    SetDifficulity();
    proStart();
}

void AI_Player::SetDifficulity() {
    switch (GameManager::Instance().Dificullity) {
        case 0:
            batSpeed = 6.0f;
            pro_mode = false;
            break;
        case 1:
            batSpeed = 10.0f;
            pro_mode = false;
            break;
        case 2:
            batSpeed = 10.0f;
            pro_mode = true;
            break;
        default:
            break;  // the scene's values stand
    }
}

void AI_Player::onUpdate() {
    if (gc_ && gc_->game_over) return;
    Vec3 p = transform().position();
    const Vec3 e = transform().eulerAngles();
    const float roll = -10.0f * p.x;
    // Only a real change moves the paddle's body (and wakes the physics for it).
    if (std::abs(std::remainder(e.z - roll, 360.0f)) > 1e-3f)
        transform().setEulerAngles({e.x, e.y, roll});
    if (pro && move && proTrack()) {
        // moved toward where it reads the ball will come
    } else if (move && p.y >= kFloor && p.x > -kReach && p.x < kReach && ball) {
        const Vec3 b = ball->transform().position();
        const float h = b.z >= 0.0f ? b.y + 0.2f : p.y;
        p = engine::lerp(p, Vec3(b.x, h, p.z), runtime().time().deltaTime * batSpeed);
        transform().setPosition(p);
    }
    if (!move) turnSeen_ = false;
    p = transform().position();
    if (p.y < kFloor) transform().setPosition({p.x, kFloor, p.z});
}

void AI_Player::onCollisionBegin(const engine::Collision& collision) {
    if (!collision.object || !collision.object->compareTag("ball") || firstServe) return;
    engine::SceneObject& ballObject = *collision.object;
    auto* ballScript = ballObject.getComponent<PingPong_Ball>();
    if (ballScript) {
        ballScript->PlaySoundRacket();
        ballScript->groundCount = 0;
    }
    if (pro) {
        // What came in, before the stroke stops it: its spin and its pace along the table.
        incomingSpin_ = ballScript ? ballScript->spin : Vec3(0.0f);
        const auto* body = ballObject.getComponent<engine::RigidBody>();
        incomingPace_ = body ? std::abs(body->velocity().z) : 0.0f;
    }
    const Vec3 p = transform().position();
    // Pro mode places its returns by its own rule and has no use for the handed-over direction.
    if (!pro) {
        if (p.x < -kEdge || p.x > kEdge)
            hitDirection *= -0.5f;
        else if (runtime().random().range(1, 3) == 1)
            hitDirection = -hitDirection;
    }
    if (ballScript) ballScript->batStatus = "abat";
    speed = 15.0f;
    auto* rb = ballObject.getComponent<engine::RigidBody>();
    if (rb) {
        rb->setVelocity({0.0f, 0.0f, 0.0f});
        rb->setKinematic(true);
        // No contact point reported: the ball is moved from where it is.
        const Vec3 at = collision.contacts.empty() ? ballObject.transform().position()
                                                   : collision.contacts.front().point;
        ballObject.transform().setPosition(at - Vec3(0.0f, 0.0f, 0.1f));
        rb->setKinematic(false);
    }
    if (pro) {
        if (rb) proReturn(*rb);
        move = false;
        ++strokes_;
        return;
    }
    if (pro_mode) hitDirection = p.x;
    float f;
    if (rb) {
        if (p.y < 1.55f) {
            rb->addForce(Vec3(0.0f, 1.0f, 0.0f) * 4.0f, ForceMode::Impulse);
            rb->addForce(transform().forward() * (speed / 1.5f), ForceMode::Impulse);
            f = 1.5f;
        } else {
            rb->addForce(Vec3(0.0f, 1.0f, 0.0f) * (p.y < 1.7f ? 2.0f : 1.5f), ForceMode::Impulse);
            rb->addForce(transform().forward() * speed, ForceMode::Impulse);
            f = 2.0f;
        }
        rb->addForce(transform().right() * hitDirection * f, ForceMode::Impulse);
    }
    move = false;
    ++strokes_;
}

void AI_Player::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    if (!o.compareTag("ball") || !move) return;
    o.sendMessage("Serve", &object());
    move = false;
    if (auto* ballScript = o.getComponent<PingPong_Ball>()) {
        ballScript->groundCount = 0;
        ballScript->PlaySoundRacket();
    }
    ++serves_;
}

void AI_Player::AddPoint() {
    if (gc_ && (gc_->game_over || gc_->computerHeld)) return;
    points += 1;
    if (gc_) gc_->AIPoint();
    if (show_points) show_points->text = std::to_string(points);
}

void AI_Player::Reset() {
    transform().setPosition(firstPostion);
    if (auto* col = object().getComponent<engine::Collider>()) col->setTrigger(true);
    if (auto* rb = object().getComponent<engine::RigidBody>()) rb->setKinematic(false);
    firstServe = true;
    move = false;
    turnSeen_ = false;
    // A serve start still pending belongs to the rally just ended; left to fire, it would hand
    // the turn to this paddle in the middle of the next one.
    cancelInvoke("StartMove");
}

void AI_Player::AIServe() { invoke("StartMove", 2.0f); }
void AI_Player::StartMove() {
    // Held by the tutorial: the serve waits until the player has done what is asked.
    if (gc_ && gc_->computerHeld) {
        invoke("StartMove", 0.5f);
        return;
    }
    move = true;
}
void AI_Player::HitDirection(float x) { hitDirection = x; }

// ---- pro mode

const AI_Player::ProSkill& AI_Player::proSkill(int difficulty) {
    // reaction, top speed, read error, pace, how wide, how deep, aim error
    static const ProSkill kSkills[] = {
        // spin chance and amount, answers spin, heavy-spin misread, hard-shot error
        {0.30f, 2.6f, 0.70f, 7.0f, 9.0f, 1.30f, 1.0f, 2.8f, 0.30f, 0.15f, 0.4f, false, 0.9f, 0.0f},
        {0.22f, 3.4f, 0.50f, 8.0f, 11.0f, 1.55f, 0.7f, 3.1f, 0.22f, 0.5f, 0.6f, false, 0.5f, 0.1f},
        {0.15f, 4.4f, 0.35f, 9.0f, 13.0f, 1.70f, 0.5f, 3.2f, 0.16f, 0.9f, 0.9f, true, 0.2f, 0.15f},
    };
    return kSkills[std::clamp(difficulty, 0, 2)];
}

engine::RigidBody* AI_Player::ballBody() const {
    return ball ? ball->getComponent<engine::RigidBody>() : nullptr;
}

void AI_Player::proStart() {
    pro = GameManager::Instance().pro;
    if (!pro) return;
    proLevel_ = GameManager::Instance().Dificullity;
    table_ = pro_play::readTable(runtime(), ball.get());
}

bool AI_Player::proTrack() {
    engine::RigidBody* rb = ballBody();
    // A ball waiting at its serve spot is served the classic way, by easing into it.
    if (!rb || !rb->useGravity()) return false;
    const ProSkill& s = proSkill(proLevel_);
    const float dt = runtime().time().deltaTime;
    if (!turnSeen_) {
        // A fresh ball: the first read of it is off by up to the read error, which the paddle
        // corrects as the ball comes closer.
        turnSeen_ = true;
        turnTime_ = 0.0f;
        engine::Random& random = runtime().random();
        readError_ = Vec3(random.range(-1.0f, 1.0f), random.range(-0.5f, 0.5f), 0.0f) * s.readError;
    }
    turnTime_ += dt;
    if (turnTime_ < s.reaction) return true;
    const Vec3 p = transform().position();
    Vec3 meet;
    float seconds = 0.0f;
    // The ball's centre meets the paddle's face a tenth short of the paddle's own plane.
    const auto* script = ball->getComponent<PingPong_Ball>();
    if (!pro_play::crossing(table_, ball->transform().position(), rb->velocity(), p.z - 0.1f, meet,
                            seconds, 2.5f, script ? script->spin : Vec3(0.0f)))
        return true;
    const Vec3 target = meet + readError_ * std::clamp(seconds / 0.6f, 0.0f, 1.0f);
    Vec3 to{std::clamp(target.x, -kReach + 0.05f, kReach - 0.05f) - p.x,
            std::max(target.y, kFloor) - p.y, 0.0f};
    const float gap = std::sqrt(to.x * to.x + to.y * to.y);
    const float step = s.topSpeed * dt;
    if (gap > step) to *= step / gap;
    transform().setPosition(p + to);
    return true;
}

void AI_Player::proReturn(engine::RigidBody& rb) {
    const ProSkill& s = proSkill(proLevel_);
    engine::Random& random = runtime().random();
    // Away from the player's paddle: to the other side of the table from it, a side at random
    // when it stands in the middle.
    float playerX = 0.0f;
    if (const auto* script = rb.object().getComponent<PingPong_Ball>())
        if (script->userBatScript) playerX = script->userBatScript->transform().position().x;
    float side = playerX > 0.2f ? -1.0f : playerX < -0.2f ? 1.0f : 0.0f;
    if (side == 0.0f) side = random.range(0, 2) == 0 ? -1.0f : 1.0f;
    // Its marks stay inside the table (a narrower one than ours included); the aim error may
    // still take a return out.
    const float wide = std::min(s.wide, table_.halfWidth - 0.2f);
    const float deep = std::min(s.deepMax, -table_.nearEnd - 0.2f);
    const float x =
        side * random.range(std::min(0.35f, wide), wide) + random.range(-1.0f, 1.0f) * s.aimError;
    const float z =
        -random.range(std::min(s.deepMin, deep), deep) + random.range(-1.0f, 1.0f) * s.aimError;
    const float pace = random.range(s.paceMin, s.paceMax);
    // Its spin: mostly flat when weak; when strong, every spin, and against a spun ball the
    // opposite one (backspin against topspin, and the other way round; sidespin mirrored).
    const Vec3 toward{0.0f, 0.0f, -1.0f};
    const float theirs = pro_play::topspinShare(incomingSpin_, -toward);
    Vec3 spin{0.0f};
    if (random.value() < s.spinChance) {
        if (s.answersSpin && std::abs(theirs) > 0.25f) {
            spin = pro_play::topspinFor(theirs > 0.0f ? -s.spinAmount : s.spinAmount, -1.0f) -
                   Vec3(0.0f, incomingSpin_.y * 0.5f, 0.0f);
        } else {
            const int kind = random.range(0, 3);  // 0 topspin, 1 backspin, 2 sidespin
            const float amount = s.spinAmount * random.range(0.5f, 1.0f);
            if (kind == 0) spin = pro_play::topspinFor(amount, -1.0f);
            if (kind == 1) spin = pro_play::topspinFor(-amount, -1.0f);
            if (kind == 2)
                spin = Vec3(
                    0.0f,
                    (random.range(0, 2) == 0 ? -1.0f : 1.0f) * amount * 0.6f * pro_play::kSpinFull,
                    0.0f);
        }
    }
    // A heavy spin it has misread, and a hard shot, throw its aim off further.
    const float heavy = glm::length(incomingSpin_) / pro_play::kSpinFull;
    const float hard = std::clamp(incomingPace_ / 12.0f, 0.0f, 1.2f);
    const float off = s.spinMisread * heavy + s.hardError * hard * hard;
    const float offX = x + random.range(-1.0f, 1.0f) * off;
    // Short of the net it would only be a mark no launch can reach.
    const float offZ = std::min(z + random.range(-1.0f, 1.0f) * off, -0.3f);
    // Its stroke is sound: what it cannot spin over the net and onto the table it spins less.
    // Only its errors miss.
    pro_play::spunLaunch(table_, rb.object().transform().position(), x, z, pace,
                         PingPong_Ball::kCeiling - 0.1f, spin);
    const Vec3 launch = pro_play::launchToLand(table_, rb.object().transform().position(), offX,
                                               offZ, pace, PingPong_Ball::kCeiling - 0.1f, spin);
    rb.addForce(launch * rb.mass(), ForceMode::Impulse);
    if (auto* script = rb.object().getComponent<PingPong_Ball>()) script->spin = spin;
}

void AI_Player::reflect(engine::TypeBuilder<AI_Player>& t) {
    t.field("pro_mode", &AI_Player::pro_mode);
    t.field("gc_", &AI_Player::gc_);
    t.field("batSpeed", &AI_Player::batSpeed);
    t.field("ball", &AI_Player::ball);
    t.field("show_points", &AI_Player::show_points);
    t.op("AddPoint", &AI_Player::AddPoint);
    t.op("Reset", &AI_Player::Reset);
    t.op("AIServe", &AI_Player::AIServe);
    t.op("StartMove", &AI_Player::StartMove);
    t.op("HitDirection", &AI_Player::HitDirection);
    t.op("SetDifficulity", &AI_Player::SetDifficulity);
}
