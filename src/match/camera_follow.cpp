/*
 * Closes a fraction of the sideways gap to the paddle each frame, and sets both static score texts
 * back to "0" when the component starts.
 */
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
        // With the paddle at or beyond 3 units either side, the camera stays where it is instead
        // of easing on toward it.
        if (x > -kWindow && x < kWindow) {
            const engine::Vec3 p = transform().position();
            transform().setPosition(
                engine::lerp(p, engine::Vec3(x, p.y, p.z), runtime().time().deltaTime * speed));
        }
    }
    if (auto* input = runtime().findService<engine::Input>();
        input && input->getKeyDown(engine::Key::R))
        runtime().loadScene("RozedOzarav");
}

void Camera_Follow::reflect(engine::TypeBuilder<Camera_Follow>& t) {
    t.field("speed", &Camera_Follow::speed);
    t.field("bat", &Camera_Follow::bat);
}
