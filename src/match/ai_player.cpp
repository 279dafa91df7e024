#include "match/ai_player.h"

#include <cmath>

#include "match/game_controller.h"
#include "match/game_manager.h"
#include "match/ping_pong_ball.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"

using engine::ForceMode;
using engine::Vec3;

bool AI_Player::move = false;

void AI_Player::onCreate() { firstServe = true; }

void AI_Player::onStart() {
    points = 0;
    firstPostion = transform().position();
    move = false;
    SetDifficulity();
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
    if (move && p.y >= kFloor && p.x > -kReach && p.x < kReach && ball) {
        const Vec3 b = ball->transform().position();
        const float h = b.z >= 0.0f ? b.y + 0.2f : p.y;
        p = engine::lerp(p, Vec3(b.x, h, p.z), runtime().time().deltaTime * batSpeed);
        transform().setPosition(p);
    }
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
    const Vec3 p = transform().position();
    if (p.x < -kEdge || p.x > kEdge)
        hitDirection *= -0.5f;
    else if (runtime().random().range(1, 3) == 1)
        hitDirection = -hitDirection;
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
    if (gc_ && gc_->game_over) return;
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
    // A serve start still pending belongs to the rally just ended; left to fire, it would hand
    // the turn to this paddle in the middle of the next one.
    cancelInvoke("StartMove");
}

void AI_Player::AIServe() { invoke("StartMove", 2.0f); }
void AI_Player::StartMove() { move = true; }
void AI_Player::HitDirection(float x) { hitDirection = x; }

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
