// What both legacy bats do to the ball at a stroke before their own impulses: stop it, put it at
// the contact just in front of the blade, and show the hit effect.
#pragma once

#include "platform/core/ref.h"
#include "platform/render/texture.h"

namespace engine {
struct Collision;
class SceneObject;
}  // namespace engine

// Zeroes the ball's velocity and puts it at the collision's first contact point moved `dz` along
// z; with no contact point, at its own position moved so. The ball is left non-kinematic.
void legacyPlaceBall(engine::SceneObject& ball, const engine::Collision& collision, float dz);

// Puts `texture` on the first material of the particle renderer on `p` and fires a burst. False
// when `p` is gone or carries no particle renderer; the stroke goes on without an effect.
bool legacyHitEffect(const engine::Ref<engine::SceneObject>& p, const engine::TextureRef& texture);

// The object that carries the ball's body and component: the collider may sit on a child.
engine::SceneObject& legacyBallObject(const engine::Collision& collision);
