// A small particle renderer for effects such as a bat's hit: each burst shows a few textured quads
// that face the camera, drift outwards, grow and fade. The quads are pooled scene objects with a
// billboard MeshRenderer, so the GL renderer draws them as it draws every transparent renderer
// and nothing here needs a window.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

class ParticleQuads final : public Component {
  public:
    // Shared by every quad of this renderer: changing its texture changes the next burst's look.
    // Null in scene data: an additive, unlit white material of this renderer's own.
    MaterialRef material;
    int count = 6;            // quads per burst
    float lifetime = 0.35f;   // seconds from a burst until its quads are gone
    float startSize = 0.18f;  // world units
    float endSize = 0.45f;
    float speed = 1.2f;  // world units a second, outwards in random directions
    Color color{1.0f};   // tint at the start; its alpha fades to 0
    bool playOnStart = false;

    static void reflect(TypeBuilder<ParticleQuads>& t);

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

    // The material the quads draw with (the renderer's first and only one).
    Material& firstMaterial();
    // Starts a burst at the object's position; quads still alive from an earlier burst restart.
    void Emit();
    // Quads visible now.
    int alive() const;

  private:
    struct Quad {
        Ref<SceneObject> object;
        Ref<MeshRenderer> renderer;
        Vec3 velocity{0.0f};
        float age = 0.0f;
        bool live = false;
    };
    void ensurePool();
    std::vector<Quad> quads_;
};

// Registers ParticleQuads for scene data. Safe to call more than once.
void registerParticleComponents();

}  // namespace engine
