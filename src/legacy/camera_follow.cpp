#include "legacy/camera_follow.h"

#include <SDL.h>

#include "platform/core/runtime.h"

std::string CameraFollow::userPoints = "0";
std::string CameraFollow::aiPoints = "0";

void CameraFollow::onStart() {
    userPoints = "0";
    aiPoints = "0";
    // The runtime has no cursor call of its own; only a window has a cursor to hide.
    if (!runtime().headless() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

void CameraFollow::onUpdate() {
    if (!bat) return;
    const float x = bat->transform().position().x;
    if (x > -kWindow && x < kWindow) {
        const engine::Vec3 p = transform().position();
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
