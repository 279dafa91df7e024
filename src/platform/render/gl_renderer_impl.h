// The OpenGL renderer's private parts: its GL objects, the frame's draw lists and the passes that
// draw them. Included only by gl_renderer.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_textures.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/projected_shadows.h"
#include "platform/render/readability.h"

namespace engine {

class Camera;
class Light;
class RenderEnvironment;
class RenderWorld;

struct GlRenderer::Impl {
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
    struct View;   // the camera as gather() sees it

    explicit Impl(GlTextures& textures) : textures_(textures) {}
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    bool init(std::string& error);
    // The depth, sky and blob programs and the richest lit variant; false with `error` if refused.
    bool buildPrograms(std::string& error);
    // Every built-in mesh into the static vertex and index buffers.
    void uploadMeshes();
    // The stream buffer the projected shadows' triangles are drawn from.
    void makeShadowTriangleBuffer();
    bool prepare(Runtime& runtime);
    void render(Runtime& runtime);
    // Binds the frame's target (0: the window) at w × h and clears it to the horizon.
    void clearTarget(unsigned target, int w, int h, const Frame& frame);
    // The passes: shadow map if read, opaque items, receivers, sky, blobs, transparent items.
    void drawScene(Runtime& runtime, Frame& frame, unsigned target, int w, int h);
    // Copies the window's picture into keep_, to show again while nothing changes.
    void keepPicture(int w, int h);
    bool shadowsProjectedOn(const MeshRenderer& renderer) const;
    bool readsShadowMap(const MeshRenderer& renderer) const;

    // This frame's draw items from the scene's renderers, sorted for drawing.
    void gather(Runtime& runtime, const Camera& camera, const Frame& frame, float aspect);
    // Where the renderers that must stay visible are on screen (into keepVisible_).
    void findKeepVisible(const RenderWorld& world, const Frame& frame, const View& view);
    // One renderer's items, one a sub-mesh; notes how long its matrix has held.
    void gatherRenderer(MeshRenderer& renderer, const Frame& frame, const View& view);
    // The matrix it is drawn with (facing the camera if a billboard, grown to its least size on
    // screen) and its depth along the camera's forward axis.
    static Mat4 drawnModel(const MeshRenderer& renderer, const View& view, float& depth);
    // Its tint, faded while it covers a renderer that must stay visible (`seeThrough` then).
    Color seeThroughTint(MeshRenderer& renderer, const Frame& frame, const View& view,
                         bool& seeThrough) const;
    unsigned variantFor(const Material& material, const MeshRenderer& renderer) const;
    void sortItems();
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
    // Draws the shadow triangles [firstVertex, + vertexCount) of upload_ as the item in shadow,
    // a least step nearer, then the item lit, which the depth test keeps off them.
    void drawShadowed(const LitProgram& lit, const DrawItem& item, std::uint32_t firstVertex,
                      std::uint32_t vertexCount, float shadowed);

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
    // triangles' buffer.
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
    bool projectedOn_ = true;
    bool needMap_ = false;
    std::vector<ScreenRect> keepVisible_;  // where this frame's keepVisible renderers are
    GlRenderer::Stats stats_;
};

}  // namespace engine
