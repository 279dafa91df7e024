// What there is to draw: the renderers, lights and blob shadows of the running scene, as weak
// handles. A runtime service that exists headless too (made by the first component that needs
// it), so the surface queries below work in tests without a window.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/ref.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/lighting.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

class Runtime;

class RenderWorld {
  public:
    // The runtime's render world, installed on first use.
    static RenderWorld& of(Runtime& runtime);

    // Each list drops its gone handles before it grows, so it stays within twice what is alive
    // even where nothing draws (headless, scene after scene).
    void add(MeshRenderer& r);
    void add(Light& l);
    void add(BlobShadow& b);
    void add(RenderEnvironment& e);

    // Drops handles whose target is gone; allocation-free.
    void compact();

    // Entries may be null (destroyed) or not active and enabled; callers check.
    const std::vector<Ref<MeshRenderer>>& renderers() const { return renderers_; }
    const std::vector<Ref<BlobShadow>>& blobs() const { return blobs_; }
    // The first active light / environment, or null.
    Light* light() const;
    RenderEnvironment* environment() const;

    // Height of the top of the highest receiveShadow renderer straight below `point` (its world
    // bounds contain the point's x and z and its top is not above the point), or nullopt.
    std::optional<float> surfaceBelow(Vec3 point, const MeshRenderer* ignore = nullptr) const;

  private:
    std::vector<Ref<MeshRenderer>> renderers_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<BlobShadow>> blobs_;
    std::vector<Ref<RenderEnvironment>> environments_;
};

// Registers MeshRenderer, Light, RenderEnvironment and BlobShadow for scene data, and the Camera
// (registerRenderComponents). Safe to call more than once.
void registerDrawingComponents();

}  // namespace engine
