#include "match/human_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "match/ai_player.h"
#include "match/game_controller.h"
#include "match/ping_pong_ball.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "state/game_manager.h"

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

namespace {
// With TT_TRACE set, one line on standard error a pro shot: what the drag asked for,
// for scripts that check the strokes.
void logShot(const char* kind, float x, float z, float pace, Vec3 spin, Vec3 launch) {
    if (!pro_play::tracing()) return;
    std::fprintf(stderr,
                 "pro %s: aim %.2f %.2f pace %.2f topspin %.2f sidespin %.2f launch %.2f %.2f "
                 "%.2f\n",
                 kind, x, z, pace, pro_play::topspinShare(spin, launch),
                 spin.y / pro_play::kSpinFull, launch.x, launch.y, launch.z);
}
}  // namespace

Vec3 Human_Player::strokeMotion() const {
    const Vec3 lead = transform().position() - trail_;
    return {lead.x, 0.0f, lead.z};
}

float Human_Player::strokePower() const {
    return std::clamp(glm::length(strokeMotion()) / kFullStrokeMotion, 0.0f, 1.0f);
}

Human_Player::ProShot Human_Player::proShot(Vec3 motion, Vec3 ballAt, float halfWidth) {
    ProShot shot;
    const float len = std::sqrt(motion.x * motion.x + motion.z * motion.z);
    if (len < kAimMotion) return shot;
    shot.block = false;
    const Vec3 dir = motion / len;
    const float q = std::clamp((len - kAimMotion) / (kFullStrokeMotion - kAimMotion), 0.0f, 1.0f);
    shot.rushed =
        std::clamp((len - kFullStrokeMotion) / (kRushedMotion - kFullStrokeMotion), 0.0f, 2.0f);
    shot.pace = kPaceMin + (kPaceMax - kPaceMin) * q;
    // A rushed stroke carries on past the mark: long, and wider than the margin allows.
    shot.z = kDepthMin + (kDepthMax - kDepthMin) * q + 0.5f * shot.rushed;
    // Along the drag's line from the ball to the landing depth; a drag across (or back) sends
    // the ball to the side it points to.
    const float ahead = shot.z - ballAt.z;
    const float lineX = ballAt.x + dir.x * ahead / std::max(std::abs(dir.z), 0.2f);
    const float wide = halfWidth - kSideMargin + 0.5f * shot.rushed;
    shot.x = std::clamp(lineX, -wide, wide);
    // Brushing: forward (up the screen) over the ball is topspin, back (down) under it backspin,
    // sideways sidespin; all grow with the paddle's speed up to the full stroke.
    const float brush = std::min(len / kFullStrokeMotion, 1.0f);
    shot.spin = pro_play::topspinFor(dir.z * brush, 1.0f) +
                Vec3(0.0f, -dir.x * brush * kSideSpinShare * pro_play::kSpinFull, 0.0f);
    return shot;
}

void Human_Player::readTableOnce(engine::SceneObject& ballObject) {
    if (tableRead_) return;
    table_ = pro_play::readTable(runtime(), &ballObject);
    tableRead_ = true;
}

bool Human_Player::proServe(engine::SceneObject& ballObject) {
    readTableOnce(ballObject);
    auto* ball = ballObject.getComponent<PingPong_Ball>();
    if (!ball) return false;
    const Vec3 at = ballObject.transform().position();
    const ProShot shot = proShot(strokeMotion(), at, table_.halfWidth);
    if (shot.block) return false;
    // The same drag rules; a serve is slower, its pace from the same share of the band.
    const float share = (shot.pace - kPaceMin) / (kPaceMax - kPaceMin);
    const float pace = kServePaceMin + (kServePaceMax - kServePaceMin) * share;
    engine::Random& random = runtime().random();
    const float error = 0.08f + 0.25f * shot.rushed;
    const float x = shot.x + random.range(-1.0f, 1.0f) * error;
    const float z = shot.z + random.range(-1.0f, 1.0f) * error;
    Vec3 spin = shot.spin, launch{0.0f};
    const float ceiling = PingPong_Ball::kCeiling - 0.1f;
    if (!pro_play::serveToLand(table_, at, x, z, pace, ceiling, spin, launch)) {
        spin *= 0.5f;
        pro_play::serveToLand(table_, at, x, z, pace, ceiling, spin, launch);
    }
    ball->ServeWith(launch, spin);
    logShot("serve", x, z, pace, spin, launch);
    return true;
}

void Human_Player::proStroke(engine::SceneObject& ballObject, engine::RigidBody& rb) {
    readTableOnce(ballObject);
    const Vec3 at = ballObject.transform().position();
    const ProShot shot = proShot(strokeMotion(), at, table_.halfWidth);
    auto* ball = ballObject.getComponent<PingPong_Ball>();
    if (shot.block) {
        // A paddle held still only blocks: the ball drops short on the player's own half.
        rb.addForce(transform().forward() * kBlockDrive, ForceMode::Impulse);
        rb.addForce(Vec3(0.0f, kBlockLift, 0.0f), ForceMode::Impulse);
        if (ball) ball->spin = Vec3(0.0f);
        return;
    }
    engine::Random& random = runtime().random();
    // The hand is never exact; a rushed one less so.
    const float error = 0.08f + 0.25f * shot.rushed;
    const float x = shot.x + random.range(-1.0f, 1.0f) * error;
    const float z = shot.z + random.range(-1.0f, 1.0f) * error;
    Vec3 spin = shot.spin;
    const Vec3 launch =
        pro_play::spunLaunch(table_, at, x, z, shot.pace, PingPong_Ball::kCeiling - 0.1f, spin);
    rb.addForce(launch * rb.mass(), ForceMode::Impulse);
    if (ball) ball->spin = spin;
    logShot("stroke", x, z, shot.pace, spin, launch);
}

void Human_Player::onTriggerEnter(engine::Collider& other) {
    engine::SceneObject& o = other.object();
    if (!o.compareTag("ball")) return;
    if (firstServe && !AI_Player::move) {
        if (!pro || !proServe(o)) o.sendMessage("Serve", &object());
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
        rb->setVelocity({0.0f, 0.0f, 0.0f});
        const float s = std::clamp(swing, -kSwingLimit, kSwingLimit);
        if (pro) {
            proStroke(ballObject, *rb);
        } else {
            rb->addForce(transform().forward() * kDrive, ForceMode::Impulse);
            rb->addForce(transform().right() * s * kSideFactor, ForceMode::Impulse);
            const float lift = ballObject.transform().position().y < kLowBall ? 1.6f : 1.2f;
            rb->addForce(Vec3(0.0f, 1.0f, 0.0f) * lift, ForceMode::Impulse);
        }
        AI_Player::move = true;
        if (aiBat) aiBat->hitDirection = s;
    } else {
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
