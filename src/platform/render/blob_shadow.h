// A soft dark spot straight below an object on the surface under it: how players judge the
// ball's height and depth, whatever the light's angle. Works alongside the shadow map.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class BlobShadow final : public Component {
  public:
    // Radius of the spot on the surface while the object touches it, metres.
    float radius = 0.03f;
    // Darkness while touching, 0..1.
    float opacity = 0.65f;
    // Height above the surface at which the spot has faded out and grown to twice its radius.
    float fadeHeight = 1.2f;

    static void reflect(TypeBuilder<BlobShadow>& t);
    void onCreate() override;
};

}  // namespace engine
