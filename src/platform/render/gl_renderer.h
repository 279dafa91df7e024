// The OpenGL renderer: draws the running scene from the main camera at frame step 8. Made only in
// window mode, after the window (and so the GL context) exists; headless runs have none.
//
// A frame: shadow map of the light's casters, opaque renderers, the sky behind them, blob shadows,
// then transparent renderers back to front. Meshes live in one static vertex buffer; the draw
// loop reuses its lists and allocates nothing once they have grown. A frame that shows just what
// the last one showed draws no 3D at all: the kept picture is copied back instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/render/gl_textures.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/projected_shadows.h"
#include "platform/render/readability.h"
#include "platform/render/scene_renderer.h"

namespace engine {

class Camera;
class Light;
class RenderEnvironment;
class RenderWorld;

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
    bool sceneChanged() const { return changed_; }
    const Stats& stats() const { return stats_; }
    // Draws the scene at this fraction of the screen's resolution (0.5..1) and scales it up: fewer
    // pixels to shade on slow (software) renderers, at some sharpness. The UI stays sharp.
    void setRenderScale(float scale);
    float renderScale() const { return renderScale_; }
    // The most the light's shadows may cost: Soft lets the light choose, Hard reads the shadow
    // map once a pixel, Off draws none (blob shadows stay). For slow machines, like the scale.
    enum class ShadowQuality { Off, Hard, Soft };
    void setShadowQuality(ShadowQuality quality) { shadowQuality_ = quality; }
    ShadowQuality shadowQuality() const { return shadowQuality_; }
    // On: the shadow map has about as many texels a side as the scene has drawn rows (at least
    // 512, at most the light's own resolution). A software renderer reads it for every pixel, and
    // a map that fits the processor's cache costs a tenth of the frame less; the shadows are a
    // little softer.
    void setShadowsFitThePicture(bool on) { shadowsFit_ = on; }
    // The shadow map's side for a light asking for `lightResolution` over `drawnRows` drawn rows.
    static int shadowMapSide(int lightResolution, int drawnRows, bool fitThePicture);
    // Frames a shadow caster's matrix must hold before its shadow is kept with the static ones
    // (drawn once, copied into each frame's shadow map); moving casters are drawn every frame.
    static constexpr int kStillFrames = 60;
    // On (the default): flat, still receivers take their shadows as projected geometry; off:
    // every receiver reads the shadow map (for comparisons).
    void setProjectedShadows(bool on) { projectedOn_ = on; }
    bool projectedShadowsOn() const { return projectedOn_; }
    // This frame's projected shadows as prepare() planned them (faces, triangles), and whether a
    // renderer's shadow comes from them rather than the shadow map.
    const ProjectedShadows& projectedShadows() const { return projected_; }
    bool shadowsProjectedOn(const MeshRenderer& renderer) const;
    // Whether a draw of this frame reads the shadow map (prepare() decides).
    bool readsShadowMap() const { return needMap_; }
    // Whether `renderer` reads the shadow map this frame (any of its faces).
    bool readsShadowMap(const MeshRenderer& renderer) const;

  private:
    struct DrawItem {
        Mat4 model;
        const MeshRenderer* renderer;
        const Material* material;
        Color tint;
        float depth;  // along the camera's forward axis
        std::uint16_t subMesh;
        MeshKind mesh;
        unsigned variant;
        bool seeThrough;    // an opaque renderer faded for now: still casts its shadow
        bool still;         // its matrix has held for kStillFrames: a static shadow caster
        int receiver = -1;  // its index among the projected shadows' receivers, if one
    };
    struct MeshRange {
        int baseVertex = 0;
        std::vector<SubMesh> subMeshes;
    };
    struct Frame;  // per-frame values shared by the passes

    void gather(Runtime& runtime, const Camera& camera, const Frame& frame, float aspect);
    void renderShadowMap(const Light& light, const Camera& camera, Frame& frame);
    void drawItems(const std::vector<DrawItem>& items, const Frame& frame, bool transparent);
    // Flat, still receivers: each face lit, and in shadow where its shadow triangles lie.
    void drawReceivers(const Frame& frame);
    // Plans the projected shadows and strips the map from the receivers they cover.
    void planShadows(const Frame& frame);
    void drawSky(const Frame& frame);
    void drawBlobs(Runtime& runtime, const Frame& frame);
    void ensureShadowTarget(int resolution);
    // Places the light's covered square; it stays put while the camera moves a little, so the
    // static shadows can be kept.
    void placeShadowSquare(const Light& light, const Camera& camera, Frame& frame);
    // Hash of the static casters and the square: when it changes, the static shadows are redrawn.
    std::uint64_t staticShadowKey(const Frame& frame) const;
    // An offscreen colour (and depth) target, made or resized to width × height.
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    static void ensureTarget(Target& target, int width, int height, bool depth);
    // Brings a reduced-resolution scene into the window and leaves the default framebuffer bound.
    void finish(unsigned target, int w, int h, int screenW, int screenH);
    void drawMesh(MeshKind mesh, std::size_t subMesh);
    // Indices [first, first + count) of the mesh's first sub-mesh.
    void drawRange(MeshKind mesh, std::uint32_t first, std::uint32_t count);
    std::uint64_t pictureHash(Runtime& runtime, const Frame& frame) const;

    GlTextures& textures_;
    bool ready_ = false;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    unsigned emptyVao_ = 0;  // the sky's triangle comes from gl_VertexID
    std::vector<MeshRange> meshes_;
    // The lit shader's variants, by the Variant bits; compiled on first use.
    enum Variant : unsigned {
        Cutout = 1,
        Unlit = 2,
        Specular = 4,
        Shadowed = 8,
        Textured = 16,
        SoftShadows = 32,
        kVariants = 64
    };
    struct LitUniforms {
        int model, normalMatrix, viewProj, shadowMatrix, uvTransform, normalOffset, texture,
            shadowMap, color, surface, cameraPos, lightDir, lightColor, ambientSky, ambientGround,
            shadow, fogColor, fog, exposure, lightShare;
    };
    struct LitProgram {
        unsigned id = 0;
        bool failed = false;
        std::int64_t frame = -1;  // the frame whose shared uniforms it holds
        LitUniforms u{};
    };
    // The program of that variant with this frame's shared uniforms set, or null if it failed.
    const LitProgram* useVariant(unsigned variant, const Frame& frame);
    bool buildVariant(unsigned variant, LitProgram& program, std::string& error);
    // Binds an item's material and matrices on a lit program.
    void setItemUniforms(const LitProgram& program, const DrawItem& item);
    // Marks the shadow triangles [firstVertex, + vertexCount) of upload_ in the stencil, draws
    // the item lit outside them and the triangles as the item in shadow.
    void drawMarked(const LitProgram& lit, const DrawItem& item, const Frame& frame,
                    std::uint32_t firstVertex, std::uint32_t vertexCount, float shadowed);

    unsigned depth_ = 0, sky_ = 0, blob_ = 0;
    LitProgram variants_[kVariants];
    std::int64_t frameNumber_ = 0;
    unsigned shadowBits_ = 0;  // Shadowed (| SoftShadows) while the light casts shadows this frame
    // The shadow map the lit pass reads: the kept static shadows copied in, moving casters on top.
    unsigned shadowFbo_ = 0, shadowDepth_ = 0;
    // The static casters' shadows alone, drawn again only when they or the square change.
    unsigned staticFbo_ = 0, staticDepth_ = 0;
    std::uint64_t staticKey_ = 0;
    bool staticValid_ = false;
    bool shadowsFit_ = false;
    unsigned sampledShadow_ = 0;  // the depth texture the lit pass reads this frame
    int shadowSize_ = 0;
    // The covered square, in the light's view space, and what it was placed for.
    bool squarePlaced_ = false;
    Vec3 squareCentre_{0.0f};
    Vec3 squareLight_{0.0f};
    float squareRadius_ = 0.0f;
    // The reduced-resolution scene target, while the render scale is below 1.
    float renderScale_ = 1.0f;
    ShadowQuality shadowQuality_ = ShadowQuality::Soft;
    Target scene_;
    int depthModel_ = -1, depthViewProj_ = -1, skyInverse_ = -1, skySky_ = -1, skyHorizon_ = -1,
        skyGround_ = -1;
    int blobMvp_ = -1, blobOpacity_ = -1;

    // This frame as prepare() found it.
    std::unique_ptr<Frame> frame_;
    const Camera* camera_ = nullptr;
    const Light* light_ = nullptr;
    bool scaled_ = false;
    std::uint64_t next_ = 0;  // hash of what this frame shows
    int screenW_ = 1, screenH_ = 1, drawW_ = 1, drawH_ = 1;
    bool changed_ = true;
    std::uint64_t picture_ = 0;  // hash of what the last rendered picture shows
    bool rendered_ = false;      // picture_ is on record
    // The last picture, to copy back while nothing changes: the scaled target holds it anyway; at
    // full scale its colour is copied into keep_ once the scene has held still for a frame.
    bool kept_ = false;
    Target keep_;

    std::vector<DrawItem> opaque_, transparent_;
    // Projected shadows: receivers and casters handed to the planner, the receivers' items, the
    // triangles' buffer; whether the default framebuffer has a stencil buffer to mark them in.
    ProjectedShadows projected_;
    std::vector<ProjectedShadows::Receiver> receivers_;
    std::vector<ProjectedShadows::Caster> casters_;
    std::vector<std::size_t> receiverItems_;
    std::vector<const MeshRenderer*> receiverRenderers_;
    // This frame's draws of each receiver: its visible faces' shadow triangles in upload_.
    struct ReceiverDraw {
        std::uint32_t first = 0, count = 0;
    };
    std::vector<ReceiverDraw> receiverDraws_;
    std::vector<Vertex> upload_;
    unsigned polyVao_ = 0, polyVbo_ = 0;
    std::size_t polyCapacity_ = 0;
    bool screenStencil_ = false;
    bool projectedOn_ = true;
    bool needMap_ = false;
    std::vector<ScreenRect> keepVisible_;  // where this frame's keepVisible renderers are
    Stats stats_;
};

// The projection the renderer uses for `camera` at width / height `aspect` (left-handed, OpenGL
// depth range): the camera's own projection.
Mat4 cameraViewProjection(const Camera& camera, float aspect);

}  // namespace engine
