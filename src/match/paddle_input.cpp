#include "match/paddle_input.h"

#include <algorithm>
#include <cmath>

#include "match/game_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

using engine::Vec3;

void TouchDragPaddle::onUpdate() {
    if (gc_ && gc_->game_over) return;
    if (runtime().timeScale() == 0.0f) return;
    auto* input = runtime().findService<engine::Input>();
    if (!input) return;
    if (followWithoutPress && !pointerMoved_) {
        if (!firstPointer_) firstPointer_ = input->pointerPosition();
        pointerMoved_ = input->pointerPosition() != *firstPointer_;
    }
    const bool following = input->pointerHeld() || (followWithoutPress && pointerMoved_);
    if (!following || input->pointerCapturedByUi() || !paddle) return;
    engine::Camera* camera = engine::Camera::main(runtime());
    auto* world = runtime().findService<engine::PhysicsWorld>();
    if (!camera || !world) return;

    ray_z = camera->screenPointToRay(input->pointerPosition());
    if (auto hit = world->raycast(ray_z, kPickDistance, static_cast<std::uint32_t>(mask_z), true)) {
        ray_castz = *hit;
        const Vec3 p = paddle->transform().position();
        paddle->transform().setPosition({p.x, p.y, hit->point.z - offsetz});
    }
    if (x_pos_collider) {
        const Vec3 c = x_pos_collider->transform().position();
        x_pos_collider->transform().setPosition({c.x, c.y, paddle->transform().position().z});
    }
    ray_x = camera->screenPointToRay(onScreen(*camera, input->pointerPosition()));
    if (auto hit = world->raycast(ray_x, kPickDistance, static_cast<std::uint32_t>(mask_x), true)) {
        ray_castx = *hit;
        const Vec3 p = paddle->transform().position();
        paddle->transform().setPosition({hit->point.x, p.y, p.z});
    }
}

engine::Vec2 TouchDragPaddle::onScreen(const engine::Camera& camera, engine::Vec2 pointer) const {
    // The sideways place is taken no nearer a side edge than half the paddle's drawn width, so the
    // whole paddle stays in the picture however far out the pointer goes.
    const auto* mesh = paddle->getComponent<engine::MeshRenderer>();
    if (!mesh) return pointer;
    const engine::Bounds b = mesh->worldBounds();
    const Vec3 c = paddle->transform().position();
    const float left = camera.worldToScreenPoint({b.min.x, c.y, c.z}).x;
    const float right = camera.worldToScreenPoint({b.max.x, c.y, c.z}).x;
    // A little more than half: the paddle rolls as it goes sideways, which widens what is drawn.
    const float half = std::abs(right - left) * 0.65f;
    const float width = runtime().screenSize().x;
    if (!std::isfinite(half) || 2.0f * half >= width) return pointer;
    pointer.x = std::clamp(pointer.x, half, width - half);
    return pointer;
}

void TouchDragPaddle::reflect(engine::TypeBuilder<TouchDragPaddle>& t) {
    t.field("gc_", &TouchDragPaddle::gc_);
    t.field("x_pos_collider", &TouchDragPaddle::x_pos_collider);
    t.field("offsetz", &TouchDragPaddle::offsetz);
    t.field("paddle", &TouchDragPaddle::paddle);
    t.field("mask_z", &TouchDragPaddle::mask_z);
    t.field("mask_x", &TouchDragPaddle::mask_x);
    t.field("followWithoutPress", &TouchDragPaddle::followWithoutPress);
}

void User_Bat::onStart() { rigidbody = object().getComponentRef<engine::RigidBody>(); }

void User_Bat::onUpdate() {
    auto* input = runtime().findService<engine::Input>();
    if (!input || !rigidbody) return;
    const float dx = input->axis("Mouse X") * xScale;
    const float dz = input->axis("Mouse Y") * yScale;
    // The step follows the paddle's rotation and takes no frame time: with xScale 0.1, an axis
    // value of 3 moves it 0.3 units along its own x.
    const Vec3 step = transform().rotation() * Vec3(dx, 0.0f, dz);
    rigidbody->movePosition(rigidbody->position() + step);
}

void User_Bat::reflect(engine::TypeBuilder<User_Bat>& t) {
    t.field("xScale", &User_Bat::xScale);
    t.field("yScale", &User_Bat::yScale);
}

void PlayerControllertest::onStart() { myAnim = object().getComponentRef<engine::Animator>(); }

// There is one timer and one parameter to lower, so onUpdate() starts a stroke only when none is
// running.
void PlayerControllertest::SetAnimation(float tarTIme, const std::string& parameter) {
    startTimer = true;
    currentTime = 0.0f;
    targetTime = tarTIme;
    targetParameter = parameter;
    if (myAnim) myAnim->setBool(parameter, true);
}

void PlayerControllertest::onUpdate() {
    if (startTimer) {
        currentTime += runtime().time().deltaTime;
        // The stroke ends on the first frame at or past its time: frames of 0.25 s end a 0.6 s
        // stroke on the third, at 0.75.
        if (currentTime >= targetTime) {
            if (myAnim) myAnim->setBool(targetParameter, false);
            startTimer = false;
        }
        return;  // keys wait until the running stroke is over, this frame included
    }
    auto* input = runtime().findService<engine::Input>();
    if (!input) return;
    static const std::pair<engine::Key, const char*> kKeys[] = {
        {engine::Key::A, "HitRight"},
        {engine::Key::B, "HitLeft"},
        {engine::Key::C, "HitHighRight"},
        {engine::Key::D, "HitHighLeft"},
    };
    for (const auto& [key, parameter] : kKeys)
        if (input->getKeyDown(key)) SetAnimation(kStrokeSeconds, parameter);
}

void PlayerControllertest::reflect(engine::TypeBuilder<PlayerControllertest>& t) {
    t.field("currentTime", &PlayerControllertest::currentTime);
    t.field("targetTime", &PlayerControllertest::targetTime);
    t.field("targetParameter", &PlayerControllertest::targetParameter);
}
