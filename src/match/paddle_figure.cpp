#include "match/paddle_figure.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/runtime.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"

using engine::Quat;
using engine::Vec3;

namespace {

// The four strokes of the figure's animator: forehand, backhand and their high variants.
const std::string kStrokes[] = {"HitRight", "HitLeft", "HitHighRight", "HitHighLeft"};
const std::string kNoStroke;

// The paddle's facing on the floor: the figure stands upright whatever the paddle's tilt.
Vec3 flatFacing(const engine::Transform& paddle) {
    Vec3 f = paddle.forward();
    f.y = 0.0f;
    const float len = glm::length(f);
    return len > 1e-4f ? f / len : engine::kForward;
}

}  // namespace

Vec3 PaddleFigure::standingPlace(Vec3 paddlePosition, Vec3 facing, Vec3 offset, float ground,
                                 float clearance, float tableMinZ, float tableMaxZ) {
    const Vec3 right{facing.z, 0.0f, -facing.x};  // left-handed: +z forward has +x to its right
    Vec3 feet = paddlePosition + right * offset.x + facing * offset.z;
    feet.y = ground;
    // A paddle facing +z plays from the near end, one facing -z from the far end; the figure stays
    // behind its end however far over the table the paddle reaches.
    if (facing.z >= 0.0f)
        feet.z = std::min(feet.z, tableMinZ - clearance);
    else
        feet.z = std::max(feet.z, tableMaxZ + clearance);
    return feet;
}

Vec3 PaddleFigure::gripPoint() const {
    return paddle ? paddle->transform().transformPoint(grip) : transform().position();
}

const std::string& PaddleFigure::stroke() const {
    return stroke_ >= 0 ? kStrokes[stroke_] : kNoStroke;
}

void PaddleFigure::onStart() {
    // A figure only shows the play; with nothing to see it, it and its animator stand idle.
    if (!runtime().watched()) {
        if (auto* anim = object().getComponent<engine::Animator>()) anim->setEnabled(false);
        setEnabled(false);
        return;
    }
    arm_ = arm.empty() ? nullptr : transform().find(arm);
    sleeve_ = arm_ ? arm_->find("Sleeve") : nullptr;
    hand_ = arm_ ? arm_->find("Hand") : nullptr;
    place();
}

void PaddleFigure::onLateUpdate() { place(); }

void PaddleFigure::place() {
    // Looked up once: each look-up of a handle locks it.
    const engine::SceneObject* paddleObject = paddle.get();
    if (!paddleObject) return;
    const engine::Transform& p = paddleObject->transform();
    const Vec3 facing = flatFacing(p);
    float minZ = -1e9f, maxZ = 1e9f;
    if (const engine::SceneObject* t = table.get())
        if (auto* top = t->getComponent<engine::MeshRenderer>()) {
            const engine::Bounds b = top->worldBounds();
            minZ = b.min.z;
            maxZ = b.max.z;
        }
    transform().setPositionAndRotation(
        standingPlace(p.position(), facing, offset, ground, clearance, minZ, maxZ),
        glm::quatLookAtLH(facing, engine::kUp));
    followBall(facing, p);

    // Runs after the animator has posed the body, so the hand stays on the handle through a stroke.
    if (!arm_) return;
    // The paddle is not below the figure, so posing the figure leaves the grip where it is.
    const Vec3 held = p.transformPoint(grip);
    lean(held);
    const Vec3 shoulder = arm_->position();
    const Vec3 reach = held - shoulder;
    const float length = glm::length(reach);
    if (length < 1e-4f) return;
    const Vec3 dir = reach / length;
    const Vec3 up = std::abs(dir.y) > 0.99f ? facing : engine::kUp;
    arm_->setRotation(glm::quatLookAtLH(dir, up));
    const float scale = arm_->lossyScale().z;
    const float local = scale > 1e-6f ? length / scale : length;
    if (sleeve_) {
        sleeve_->setLocalPosition({0.0f, 0.0f, local * 0.5f});
        const Vec3 s = sleeve_->localScale();
        sleeve_->setLocalScale({s.x, s.y, local});
    }
    if (hand_) hand_->setLocalPosition({0.0f, 0.0f, local});
}

void PaddleFigure::lean(Vec3 held) {
    // A paddle beyond the arm's easy reach (far over the table, out to the side) bends the upper
    // body toward it, on top of the stroke's pose, so the arm is stretched less.
    engine::Transform* body = arm_->parent();
    if (!body || body == &transform() || maxLean <= 0.0f) return;
    // Unless the animator has posed the body again since, take last frame's lean off first, so it
    // never adds up.
    if (body->localRotation() == leaned_) body->setLocalRotation(unleaned_);
    unleaned_ = body->localRotation();
    leaned_ = unleaned_;
    Vec3 toward = held - arm_->position();
    const float excess = glm::length(toward) - armReach;
    toward.y = 0.0f;
    const float flat = glm::length(toward);
    if (excess <= 0.0f || flat < 1e-4f) return;
    const float angle = glm::radians(std::min(maxLean, excess * kLeanPerUnit));
    const Vec3 axis = glm::cross(engine::kUp, toward / flat);
    body->setRotation(glm::angleAxis(angle, axis) * body->rotation());
    leaned_ = body->localRotation();
}

void PaddleFigure::followBall(Vec3 facing, const engine::Transform& paddleTransform) {
    // Kept between frames: finding it casts every component before it. A component added later
    // comes after it, so while it lives it is the one a fresh look-up would find.
    engine::Animator* anim = animator_.get();
    if (!anim) {
        animator_ = object().getComponentRef<engine::Animator>();
        anim = animator_.get();
    }
    if (!anim) return;
    if (stroke_ >= 0) {
        strokeTime_ += runtime().time().deltaTime;
        if (strokeTime_ >= strokeSeconds) {
            anim->setBool(kStrokes[stroke_], false);
            stroke_ = -1;
        }
    }
    const engine::SceneObject* ballObject = ball.get();
    if (!ballObject) return;
    auto* rb = ballObject->getComponent<engine::RigidBody>();
    if (!rb) return;
    const float away = glm::dot(rb->velocity(), facing);
    const bool turned = lastBallAway_ < 0.0f && away > 0.0f;
    lastBallAway_ = away;
    if (!turned || stroke_ >= 0) return;
    const Vec3 b = ballObject->transform().position();
    const Vec3 toBall = b - paddleTransform.position();
    if (glm::length(toBall) > strokeReach) return;
    const Vec3 right{facing.z, 0.0f, -facing.x};
    const bool forehand = glm::dot(toBall, right) >= 0.0f;
    const bool high = b.y > highBall;
    stroke_ = (high ? 2 : 0) + (forehand ? 0 : 1);
    strokeTime_ = 0.0f;
    anim->setBool(kStrokes[stroke_], true);
}

void PaddleFigure::reflect(engine::TypeBuilder<PaddleFigure>& t) {
    t.field("paddle", &PaddleFigure::paddle);
    t.field("table", &PaddleFigure::table);
    t.field("ball", &PaddleFigure::ball);
    t.field("offset", &PaddleFigure::offset);
    t.field("ground", &PaddleFigure::ground);
    t.field("clearance", &PaddleFigure::clearance);
    t.field("arm", &PaddleFigure::arm);
    t.field("grip", &PaddleFigure::grip);
    t.field("armReach", &PaddleFigure::armReach);
    t.field("maxLean", &PaddleFigure::maxLean);
    t.field("strokeReach", &PaddleFigure::strokeReach);
    t.field("highBall", &PaddleFigure::highBall);
    t.field("strokeSeconds", &PaddleFigure::strokeSeconds);
}
