#include "match/autoplay_player.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "state/game_manager.h"

using engine::Vec3;

void AutoplayPlayer::onStart() {
    skill = std::clamp(skill, 0.0f, 1.0f);
    if (reactionDelay < 0.0f) reactionDelay = 0.28f - 0.18f * skill;
    if (topSpeed < 0.0f) topSpeed = 3.5f + 5.5f * skill;
    if (push < 0.0f) push = GameManager::Instance().pro ? 1.6f : 0.0f;
    if (paddle) home_ = paddle->transform().position();
}

AutoplayPlayer::Seen AutoplayPlayer::recall(double delay) const {
    // The newest sample that is at least `delay` old: what the player has taken in by now.
    const double now = runtime().time().time;
    Seen best = history_[(head_ + kHistory - 1) % kHistory];
    for (int i = 1; i <= count_; ++i) {
        const Seen& s = history_[(head_ + kHistory - i) % kHistory];
        best = s;
        if (now - s.time >= delay) break;
    }
    return best;
}

bool AutoplayPlayer::predictIntercept(const Seen& seen, float paddleY, Vec3& target,
                                      float& when) const {
    // Follows the flight in small steps under gravity, bouncing on the table, and picks the place
    // within reach where the ball, having landed on our half, is highest while still at paddle
    // height: a ball taken near the top of its bounce clears the net best.
    const auto* world = runtime().findService<engine::PhysicsWorld>();
    const float g = world ? world->gravity().y : -9.81f;
    Vec3 p = seen.position;
    Vec3 v = seen.velocity;
    // A ball already over our half has landed there, or will before it is within reach.
    bool bounced = seen.position.z < 0.0f;
    bool found = false;
    const float dt = 0.01f;
    const float age = static_cast<float>(runtime().time().time - seen.time);
    for (float t = 0.0f; t < 2.5f; t += dt) {
        v.y += g * dt;
        p += v * dt;
        const bool overTable = std::abs(p.x) <= tableHalfWidth && std::abs(p.z) <= tableHalfLength;
        if (overTable && p.y - ballRadius <= tableTop && v.y < 0.0f) {
            p.y = tableTop + ballRadius;
            v.y = -v.y * bounce;
            if (p.z < 0.0f) bounced = true;
        }
        if (p.y < tableTop - 0.5f) break;  // gone below the table: nothing to reach
        if (!bounced || p.z > farZ || p.z < nearZ || std::abs(p.x) > halfWidth) continue;
        if (std::abs(p.y - paddleY) > 0.3f) continue;
        if (!found || p.y > target.y + 0.01f) {
            target = p;
            when = t - age;
            found = true;
        }
    }
    return found;
}

void AutoplayPlayer::moveToward(Vec3 target) {
    Vec3 p = paddle->transform().position();
    const float speedLimit = hesitant_ ? topSpeed * 0.3f : topSpeed;
    target.x = std::clamp(target.x, -halfWidth, halfWidth);
    target.z = std::clamp(target.z, nearZ, farZ);
    Vec3 delta{target.x - p.x, 0.0f, target.z - p.z};
    const float distance = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    const float step = speedLimit * runtime().time().deltaTime;
    if (distance > step && distance > 0.0f) delta *= step / distance;
    // The drag keeps the paddle's height, so only x and z change.
    paddle->transform().setPosition({p.x + delta.x, p.y, p.z + delta.z});
}

void AutoplayPlayer::followThrough(Vec3 target, float when) {
    // Wait off to one side, then sweep across the ball so as to pass its line at the moment of
    // contact: the paddle's sideways speed then is the swing the stroke turns into a sideways push.
    // The trailing point lags 0.2 s, so a sweep of 0.25 s at speed v leaves a swing of 0.143 v.
    constexpr float kSweep = 0.25f;
    const float sweepSpeed = swing_ / 0.143f;
    const float lead = std::clamp(when, -0.1f, kSweep);
    const float saved = topSpeed;
    if (push > 0.0f) {
        // Pro: a drag along the line from the ball to its mark (about 2 past the net), from
        // behind the meeting point and on through it.
        const float ahead = std::max(2.0f - target.z, 1.0f);
        const float across = landX_ - target.x;
        const float length = std::sqrt(ahead * ahead + across * across);
        const float vx = strokeSpeed_ * across / length, vz = strokeSpeed_ * ahead / length;
        // It keeps driving on a while past the moment it expected, for a ball that comes late.
        const float on = std::clamp(when, -0.35f, kSweep);
        if (when <= kSweep) topSpeed = std::max(topSpeed, strokeSpeed_ * 1.2f);
        moveToward({target.x - vx * on, target.y, target.z - vz * on});
        topSpeed = saved;
        return;
    }
    if (when <= kSweep) topSpeed = std::max(topSpeed, std::abs(sweepSpeed) * 1.2f);
    moveToward({target.x - sweepSpeed * lead, target.y, target.z});
    topSpeed = saved;
}

void AutoplayPlayer::observe() {
    Seen s;
    s.position = ball->transform().position();
    if (!ballBody_) ballBody_ = ball->getComponentRef<engine::RigidBody>();
    if (ballBody_) s.velocity = ballBody_->velocity();
    s.time = runtime().time().time;
    history_[head_] = s;
    head_ = (head_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
}

bool AutoplayPlayer::betweenRallies(const Seen& seen, float paddleY) {
    const double now = runtime().time().time;
    const float speed =
        std::sqrt(seen.velocity.x * seen.velocity.x + seen.velocity.y * seen.velocity.y +
                  seen.velocity.z * seen.velocity.z);
    const bool resting = speed < 0.01f;
    if (resting) ballsThisRally_ = 0;  // between rallies

    if (resting && seen.position.z < 0.0f) {
        // Our serve: wait a moment, line up behind the ball, then push through it.
        if (restingSince_ < 0.0) restingSince_ = now;
        tracking_ = false;
        if (now - restingSince_ < serveDelay) {
            moveToward({seen.position.x, paddleY, seen.position.z - 0.45f});
        } else {
            moveToward({seen.position.x, paddleY, seen.position.z + 0.1f});
        }
        return true;
    }
    restingSince_ = -1.0;
    if (still) {
        tracking_ = false;
        moveToward({home_.x, paddleY, home_.z});
        return true;
    }
    return false;
}

void AutoplayPlayer::readIncomingBall(float targetX) {
    // A fresh judgement of each incoming ball: where to send it back (a swing of the paddle
    // across the ball angles the return), and how well it is read.
    tracking_ = true;
    // Now and then a ball is misread badly: more often the weaker the player, and more often the
    // longer the rally has gone on (the pressure of a long rally).
    ++ballsThisRally_;
    const float misreadChance = (1.0f - skill) * 0.5f + 0.06f * static_cast<float>(ballsThisRally_);
    const bool misread = runtime().random().value() < misreadChance;
    const float side = runtime().random().range(0, 2) == 0 ? -1.0f : 1.0f;
    aimError_ = misread ? side * runtime().random().range(0.5f, 1.0f)
                        : side * runtime().random().value() * (1.0f - skill) * 0.4f;
    hesitant_ = misread;  // a misread ball is also reached for late and slowly
    // It plays for the corners, away from the middle where the other paddle waits.
    const float corner = runtime().random().range(0, 2) == 0 ? -1.0f : 1.0f;
    const float landX = corner * runtime().random().range(0.8f, 1.8f);
    swing_ = std::clamp((landX - targetX) / 2.6f, -1.1f, 1.1f);
    if (push > 0.0f) {
        // Pro: its own draws, after the classic ones, so that the classic match draws as it did.
        landX_ = std::clamp(landX, -1.5f, 1.5f);
        strokeSpeed_ = push * runtime().random().range(0.7f, 1.25f);
    }
}

void AutoplayPlayer::onUpdate() {
    if (!paddle || !ball || runtime().timeScale() == 0.0f) return;
    observe();
    const Seen seen = recall(reactionDelay);
    const float paddleY = paddle->transform().position().y;
    if (betweenRallies(seen, paddleY)) return;

    Vec3 target;
    float when = 0.0f;
    // The flight is worked out afresh a few times a second, as a person keeps re-reading it.
    bool judged = false;
    if (seen.velocity.z < -0.5f) {
        if (tracking_ && judgeTimer_ > 0.0f) {
            judgeTimer_ -= runtime().time().deltaTime;
            lastWhen_ -= runtime().time().deltaTime;
            target = lastTarget_;
            target.x -= aimError_;
            when = lastWhen_;
            judged = true;
        } else {
            judged = predictIntercept(seen, paddleY, target, when);
            judgeTimer_ = 0.05f;
        }
    }
    if (judged) {
        if (!tracking_) readIncomingBall(target.x);
        target.x += aimError_;
        lastTarget_ = target;
        lastWhen_ = when;
        followThrough(target, when);
    } else if (tracking_ && seen.velocity.z < -0.5f && seen.position.z > lastTarget_.z - 0.3f) {
        // Coming in but no longer judged (it is about to arrive): finish the stroke.
        lastWhen_ -= runtime().time().deltaTime;
        followThrough(lastTarget_, lastWhen_);
    } else {
        tracking_ = false;
        hesitant_ = false;
        moveToward({ready.x, paddleY, ready.z});
    }
}

void AutoplayPlayer::reflect(engine::TypeBuilder<AutoplayPlayer>& t) {
    t.field("paddle", &AutoplayPlayer::paddle);
    t.field("ball", &AutoplayPlayer::ball);
    t.field("skill", &AutoplayPlayer::skill);
    t.field("reactionDelay", &AutoplayPlayer::reactionDelay);
    t.field("topSpeed", &AutoplayPlayer::topSpeed);
    t.field("nearZ", &AutoplayPlayer::nearZ);
    t.field("farZ", &AutoplayPlayer::farZ);
    t.field("halfWidth", &AutoplayPlayer::halfWidth);
    t.field("ready", &AutoplayPlayer::ready);
    t.field("tableTop", &AutoplayPlayer::tableTop);
    t.field("tableHalfLength", &AutoplayPlayer::tableHalfLength);
    t.field("tableHalfWidth", &AutoplayPlayer::tableHalfWidth);
    t.field("bounce", &AutoplayPlayer::bounce);
    t.field("ballRadius", &AutoplayPlayer::ballRadius);
    t.field("serveDelay", &AutoplayPlayer::serveDelay);
    t.field("push", &AutoplayPlayer::push);
    t.field("still", &AutoplayPlayer::still);
}
