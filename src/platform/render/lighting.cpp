/*
 * Tells reflection which fields of the light and the environment there are, and adds each new
 * component to the RenderWorld of its own runtime when it is created.
 */
#include "platform/render/lighting.h"

#include "platform/render/render_world.h"

namespace engine {

// Each key is a string given apart from its member pointer, so renaming a member leaves the key
// unchanged.
void Light::reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("ambient", &Light::ambient);
    t.field("ambientIntensity", &Light::ambientIntensity);
    t.field("shadows", &Light::shadows);
    t.field("softShadows", &Light::softShadows);
    t.field("shadowStrength", &Light::shadowStrength);
    t.field("shadowDistance", &Light::shadowDistance);
    t.field("shadowResolution", &Light::shadowResolution);
}

void Light::onCreate() { RenderWorld::of(runtime()).add(*this); }

// Normalized here so the result has length 1 whatever length forward() has; a zero vector would
// give NaN components.
Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

void RenderEnvironment::reflect(TypeBuilder<RenderEnvironment>& t) {
    t.field("skyColor", &RenderEnvironment::skyColor);
    t.field("horizonColor", &RenderEnvironment::horizonColor);
    t.field("groundColor", &RenderEnvironment::groundColor);
    t.field("fogStart", &RenderEnvironment::fogStart);
    t.field("fogEnd", &RenderEnvironment::fogEnd);
    t.field("exposure", &RenderEnvironment::exposure);
}

void RenderEnvironment::onCreate() { RenderWorld::of(runtime()).add(*this); }

}  // namespace engine
