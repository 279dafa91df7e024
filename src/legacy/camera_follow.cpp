/*
 * Eases the camera's x toward the bat's and copies the static score texts into the labels each
 * frame. legacyScore writes those texts without a reference to this component, and onStart sets
 * them back to zero because statics outlive a scene.
 */
#include "legacy/camera_follow.h"

#include "platform/core/runtime.h"
#include "platform/input/input.h"

std::string CameraFollow::userPoints = "0";
std::string CameraFollow::aiPoints = "0";

void CameraFollow::onStart() {
    userPoints = "0";
    aiPoints = "0";
    if (auto* input = runtime().findService<engine::Input>()) input->setCursorVisible(false);
}

void CameraFollow::onUpdate() {
    // The rally has no menu of its own: the back key is the way out of it, to the main menu.
    if (auto* input = runtime().findService<engine::Input>();
        input && input->getKeyDown(engine::kBackKey)) {
        runtime().loadScene(0);
        return;
    }
    if (!bat) return;
    const float x = bat->transform().position().x;
    // Tests the bat's x, not the camera's: with the bat 3 units or more to either side, the camera
    // holds its place.
    if (x > -kWindow && x < kWindow) {
        const engine::Vec3 p = transform().position();
        // At speed 3 a 0.02 s frame closes 6 percent of the gap.
        transform().setPosition(
            engine::lerp(p, engine::Vec3(x, p.y, p.z), runtime().time().deltaTime * speed));
    }
}

void CameraFollow::onLateUpdate() {
    if (userLabel) userLabel->text = userPoints;
    if (aiLabel) aiLabel->text = aiPoints;
}

void CameraFollow::reflect(engine::TypeBuilder<CameraFollow>& t) {
    t.field("speed", &CameraFollow::speed);
    t.field("bat", &CameraFollow::bat);
    t.field("userLabel", &CameraFollow::userLabel);
    t.field("aiLabel", &CameraFollow::aiLabel);
}
