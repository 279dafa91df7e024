// The OpenGL renderer: draws the running scene from the main camera at frame step 8. Made only in
// window mode, after the window (and so the GL context) exists; headless runs have none.
//
// A frame: shadow map of the light's casters, opaque renderers, the sky behind them, blob shadows,
// then transparent renderers back to front. Meshes live in one static vertex buffer; the draw
// loop reuses its lists and allocates nothing once they have grown. A frame that shows just what
// the last one showed draws no 3D at all: the kept picture is copied back instead.
#pragma once

#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/projected_shadows.h"
#include "platform/render/scene_renderer.h"

namespace engine {

class Camera;
class GlTextures;

class GlRenderer final : public SceneRenderer {
  public:
    struct Stats {
        int drawCalls = 0;      // of the last frame, all passes
        int shadowCasters = 0;  // shadow draws this frame: the moving casters (and, when the
                                // kept static shadows were redrawn, the still ones too)
        int transparent = 0;    // transparent draws
        bool kept = false;      // the kept picture was shown instead of drawing the scene
        bool staticShadowsDrawn = false;  // the kept shadows of still casters were redrawn
        bool shadowMapDrawn = false;      // something this frame reads the shadow map
        int projectedReceivers = 0;       // flat, still receivers whose shadows are geometry
    };

    // `textures` (normally the window's) must outlive the renderer; destroy the renderer before the
    // window closes, as it frees GL objects.
    explicit GlRenderer(GlTextures& textures);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and uploads the meshes; the window's GL context must be current.
    // False with `error` (a shader's log) when the driver refuses.
    bool init(std::string& error);
    // What this frame shows, on the CPU; true when it differs from the last picture rendered.
    bool prepare(Runtime& runtime) override;
    // Renders into the default framebuffer at the runtime's screen size (draw() does both).
    void render(Runtime& runtime) override;
    // Whether the last prepare() found the picture changed.
    bool sceneChanged() const;
    const Stats& stats() const;
    // Draws the scene at this fraction of the screen's resolution (0.5..1) and scales it up: fewer
    // pixels to shade on slow (software) renderers, at some sharpness. The UI stays sharp.
    void setRenderScale(float scale);
    float renderScale() const;
    // The most the light's shadows may cost: Soft lets the light choose, Hard reads the shadow
    // map once a pixel, Off draws none (blob shadows stay). For slow machines, like the scale.
    enum class ShadowQuality { Off, Hard, Soft };
    void setShadowQuality(ShadowQuality quality);
    ShadowQuality shadowQuality() const;
    // On: the shadow map has about as many texels a side as the scene has drawn rows (at least
    // 512, at most the light's own resolution). A software renderer reads it for every pixel, and
    // a map that fits the processor's cache costs a tenth of the frame less; the shadows are a
    // little softer.
    void setShadowsFitThePicture(bool on);
    // The shadow map's side for a light asking for `lightResolution` over `drawnRows` drawn rows.
    static int shadowMapSide(int lightResolution, int drawnRows, bool fitThePicture);
    // Frames a shadow caster's matrix must hold before its shadow is kept with the static ones
    // (drawn once, copied into each frame's shadow map); moving casters are drawn every frame.
    static constexpr int kStillFrames = 60;
    // On (the default): flat, still receivers take their shadows as projected geometry; off:
    // every receiver reads the shadow map (for comparisons).
    void setProjectedShadows(bool on);
    bool projectedShadowsOn() const;
    // This frame's projected shadows as prepare() planned them (faces, triangles), and whether a
    // renderer's shadow comes from them rather than the shadow map.
    const ProjectedShadows& projectedShadows() const;
    bool shadowsProjectedOn(const MeshRenderer& renderer) const;
    // Whether a draw of this frame reads the shadow map (prepare() decides).
    bool readsShadowMap() const;
    // Whether `renderer` reads the shadow map this frame (any of its faces).
    bool readsShadowMap(const MeshRenderer& renderer) const;

  private:
    struct Impl;  // gl_renderer_impl.h
    std::unique_ptr<Impl> impl_;
};

// The projection the renderer uses for `camera` at width / height `aspect` (left-handed, OpenGL
// depth range): the camera's own projection.
Mat4 cameraViewProjection(const Camera& camera, float aspect);

}  // namespace engine
