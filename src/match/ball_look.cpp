#include "match/ball_look.h"

#include <algorithm>

#include "match/ping_pong_ball.h"
#include "match/pro_play.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "state/game_manager.h"

using engine::Vec3;

void BallLook::onStart() {
    for (std::size_t i = 0; i < transform().childCount(); ++i) {
        engine::SceneObject& child = transform().child(i)->object();
        if (child.name().starts_with("Trail")) trail_.push_back(&child);
        if (child.name() == "Mark") mark_ = &child;
    }
    // Only a drawn pro match shows it.
    const bool shown = GameManager::Instance().pro && !runtime().headless() && ball;
    object().setActive(shown);
    if (shown) showTrail(false);
}

engine::Color BallLook::tintFor(Vec3 spin, Vec3 velocity) const {
    const float top = pro_play::topspinShare(spin, velocity);
    const float side = std::abs(spin.y) / pro_play::kSpinFull;
    if (std::max(std::abs(top), side) < 0.2f) return flat;
    if (side > std::abs(top)) return sidespin;
    return top > 0.0f ? topspin : backspin;
}

void BallLook::showTrail(bool on) {
    if (on == trailShown_) return;
    trailShown_ = on;
    for (engine::SceneObject* t : trail_) t->setActive(on);
    if (!on) points_.clear();
}

void BallLook::onLateUpdate() {
    if (!ball) return;
    const Vec3 at = ball->transform().position();
    const auto* script = ball->getComponent<PingPong_Ball>();
    const auto* body = ball->getComponent<engine::RigidBody>();
    const Vec3 spin = script ? script->spin : Vec3(0.0f);
    const Vec3 v = body ? body->velocity() : Vec3(0.0f);
    const float dt = runtime().time().deltaTime;
    // The dots turn about the spin's axis.
    const float rate = glm::length(spin);
    if (rate > 1e-3f && dt > 0.0f)
        turn_ = glm::normalize(glm::angleAxis(rate * turnShare * dt, spin / rate) * turn_);
    transform().setPositionAndRotation(at, turn_);
    // The trail: a point every trailStep while the ball flies, the newest first.
    const bool flying = body && body->useGravity() && glm::length(v) > 0.5f;
    showTrail(flying);
    if (!flying) return;
    sinceStep_ += dt;
    if (points_.empty() || sinceStep_ >= trailStep) {
        sinceStep_ = 0.0f;
        points_.insert(points_.begin(), at);
        if (points_.size() > trail_.size()) points_.pop_back();
    }
    const engine::Color tint = tintFor(spin, v);
    for (std::size_t i = 0; i < trail_.size(); ++i) {
        engine::SceneObject* t = trail_[i];
        const bool has = i < points_.size();
        t->setActive(has);
        if (!has) continue;
        t->transform().setPosition(points_[i]);
        if (auto* r = t->getComponent<engine::MeshRenderer>()) {
            engine::Color c = tint;
            c.a *= 1.0f - static_cast<float>(i) / static_cast<float>(trail_.size());
            r->tint = c;
        }
    }
}

void BallLook::reflect(engine::TypeBuilder<BallLook>& t) {
    t.field("ball", &BallLook::ball);
    t.field("turnShare", &BallLook::turnShare);
    t.field("trailStep", &BallLook::trailStep);
}
