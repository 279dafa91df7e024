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

    void add(MeshRenderer& r) { renderers_.push_back(r.refAs<MeshRenderer>()); }
    void add(Light& l) { lights_.push_back(l.refAs<Light>()); }
    void add(BlobShadow& b) { blobs_.push_back(b.refAs<BlobShadow>()); }
    void add(RenderEnvironment& e) { environments_.push_back(e.refAs<RenderEnvironment>()); }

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
