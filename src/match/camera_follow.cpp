#include "match/camera_follow.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"

std::string Camera_Follow::userPoints = "0";
std::string Camera_Follow::aiPoints = "0";

void Camera_Follow::onStart() {
    userPoints = "0";
    aiPoints = "0";
}

void Camera_Follow::onUpdate() {
    if (bat) {
        const float x = bat->transform().position().x;
        if (x > -kWindow && x < kWindow) {
            const engine::Vec3 p = transform().position();
            transform().setPosition(
                engine::lerp(p, engine::Vec3(x, p.y, p.z), runtime().time().deltaTime * speed));
        }
    }
    auto* input = runtime().findService<engine::Input>();
    if (!input || !input->getKeyDown(engine::Key::R)) return;
    engine::SceneObject* dialog = rallyDialog.get();
    if (!dialog) {
        LeaveForRally();
        return;
    }
    if (dialog->activeSelf()) return;
    // The match stands still while the question is up.
    timeScaleAsked_ = runtime().timeScale();
    runtime().setTimeScale(0.0f);
    dialog->setActive(true);
}

void Camera_Follow::LeaveForRally() {
    if (rallyScene.empty()) return;
    runtime().setTimeScale(1.0f);
    runtime().loadScene(rallyScene);
}

void Camera_Follow::StayInMatch() {
    if (engine::SceneObject* dialog = rallyDialog.get()) dialog->setActive(false);
    runtime().setTimeScale(timeScaleAsked_);
}

void Camera_Follow::reflect(engine::TypeBuilder<Camera_Follow>& t) {
    t.field("speed", &Camera_Follow::speed);
    t.field("bat", &Camera_Follow::bat);
    t.field("rallyDialog", &Camera_Follow::rallyDialog);
    t.field("rallyScene", &Camera_Follow::rallyScene);
    t.op("LeaveForRally", &Camera_Follow::LeaveForRally);
    t.op("StayInMatch", &Camera_Follow::StayInMatch);
}
