// The light of the scene and its surroundings: a directional light (the sun or the hall's
// ceiling) and the sky, ambient and fog that the renderer draws around everything.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

// A directional light shining along its transform's forward axis. The first active one lights the
// scene; without one the renderer uses a soft light from above and behind the camera.
class Light final : public Component {
  public:
    Color color{1.0f, 0.97f, 0.92f, 1.0f};  // sRGB
    float intensity = 1.0f;
    // Light that reaches everything from the sky (sRGB); its strength in `ambientIntensity`.
    Color ambient{0.60f, 0.68f, 0.80f, 1.0f};
    float ambientIntensity = 0.45f;
    // A real shadow map of this light, cast by renderers with castShadow.
    bool shadows = true;
    // Four shadow-map reads a pixel instead of one: softer edges, at a cost on software renderers.
    bool softShadows = false;
    // 0 no darkening .. 1 black shadows.
    float shadowStrength = 0.75f;
    // The shadow map covers this far in front of the camera, metres.
    float shadowDistance = 7.0f;
    // Shadow map side in texels (clamped to 256..4096).
    int shadowResolution = 1024;

    static void reflect(TypeBuilder<Light>& t);
    void onCreate() override;
    Vec3 direction() const;  // unit, the way the light travels
};

// The background and atmosphere. Optional: without one the renderer uses these defaults.
class RenderEnvironment final : public Component {
  public:
    Color skyColor{0.36f, 0.52f, 0.74f, 1.0f};      // straight up (sRGB)
    Color horizonColor{0.80f, 0.85f, 0.90f, 1.0f};  // at the horizon; also the fog's colour
    Color groundColor{0.30f, 0.28f, 0.26f, 1.0f};   // ambient light from below (sRGB)
    // Distance fog, metres: none before fogStart, full at fogEnd; fogEnd <= fogStart turns it off.
    float fogStart = 12.0f;
    float fogEnd = 60.0f;
    // Brightness before tone mapping.
    float exposure = 1.0f;

    static void reflect(TypeBuilder<RenderEnvironment>& t);
    void onCreate() override;
};

}  // namespace engine
