#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/core/log.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/gl.h"
#include "platform/render/gl_renderer_impl.h"
#include "platform/render/lighting.h"
#include "platform/render/render_world.h"
#include "platform/render/shaders.h"

namespace engine {

// ---- helpers
namespace {

// The shaders' gamma 2 (see shaders.cpp), so unlit colours come out exactly as given.
Vec3 toLinear(Color c) { return Vec3(c) * Vec3(c); }

// Returns a shader the caller must delete, or 0 with the stage and the driver's log in error. A
// failed shader is deleted here, so the caller has nothing to clean up.
unsigned compile(GLenum type, const char* source, const char* defines, std::string& error) {
    const unsigned s = glCreateShader(type);
    // GLSL wants #version before anything but comments and blanks, so the defines can only go
    // between it and the source.
    const char* parts[] = {gl::kShaderVersion, defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds both stages with the same defines, so a switch that changes what passes between them
// holds on both sides. Returns 0 with error filled in on failure, and whatever was created up to
// then is deleted.
unsigned link(const char* vertex, const char* fragment, std::string& error,
              const char* defines = "") {
    const unsigned vs = compile(GL_VERTEX_SHADER, vertex, defines, error);
    if (!vs) return 0;
    const unsigned fs = compile(GL_FRAGMENT_SHADER, fragment, defines, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion; GL frees it together with the program. Doing
    // this before the status check covers success and failure alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The vertex layout, on the bound vertex array and array buffer.
void describeVertices() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
}

// glm stores its matrices column by column, just as GL reads them, hence no transpose.
void setMat4(int location, const Mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, &m[0][0]); }
void setVec3(int location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void setVec4(int location, Vec4 v) { glUniform4f(location, v.x, v.y, v.z, v.w); }

}  // namespace

// Read right to left: a world point goes through the view first, then the projection.
Mat4 cameraViewProjection(const Camera& camera, float aspect) {
    return camera.projectionMatrix(aspect) * camera.viewMatrix();
}

struct GlRenderer::Impl::Frame {
    Mat4 viewProj{1.0f};
    Vec3 cameraPos{0.0f};
    Vec3 lightDir{0.0f, -1.0f, 0.0f};
    Vec3 lightColor{1.0f};
    Vec3 ambientSky{0.3f};
    Vec3 ambientGround{0.1f};
    // World to the light's clip space. This, shadow and normalOffset are set by
    // placeShadowSquare() during render(), so they still have their defaults when prepare() hashes
    // the frame.
    Mat4 shadowMatrix{1.0f};
    Vec4 shadow{0.0f};  // strength, texel size (uv), unused, unused
    float normalOffset = 0.0f;
    Vec3 fogColor{0.8f};
    // Start distance, then one over the fog's length; all zero when the environment's fog end is
    // not beyond its start.
    Vec3 fog{0.0f};
    float exposure = 1.0f;
    Vec3 sky{0.4f}, horizon{0.8f}, ground{0.3f};
};

// ---- setup
GlRenderer::GlRenderer(GlTextures& textures) : impl_(std::make_unique<Impl>(textures)) {}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(std::string& error) { return impl_->init(error); }
bool GlRenderer::prepare(Runtime& runtime) { return impl_->prepare(runtime); }
void GlRenderer::render(Runtime& runtime) { impl_->render(runtime); }
bool GlRenderer::sceneChanged() const { return impl_->changed_; }
const GlRenderer::Stats& GlRenderer::stats() const { return impl_->stats_; }
void GlRenderer::setRenderScale(float scale) {
    impl_->renderScale_ = std::clamp(scale, 0.5f, 1.0f);
}
float GlRenderer::renderScale() const { return impl_->renderScale_; }
void GlRenderer::setShadowQuality(ShadowQuality quality) { impl_->shadowQuality_ = quality; }
GlRenderer::ShadowQuality GlRenderer::shadowQuality() const { return impl_->shadowQuality_; }
void GlRenderer::setShadowsFitThePicture(bool on) { impl_->shadowsFit_ = on; }
void GlRenderer::setProjectedShadows(bool on) { impl_->projectedOn_ = on; }
bool GlRenderer::projectedShadowsOn() const { return impl_->projectedOn_; }
const ProjectedShadows& GlRenderer::projectedShadows() const { return impl_->projected_; }
bool GlRenderer::shadowsProjectedOn(const MeshRenderer& renderer) const {
    return impl_->shadowsProjectedOn(renderer);
}
bool GlRenderer::readsShadowMap() const { return impl_->needMap_; }
bool GlRenderer::readsShadowMap(const MeshRenderer& renderer) const {
    return impl_->readsShadowMap(renderer);
}

GlRenderer::Impl::~Impl() {
    if (!ready_) return;
    glDeleteVertexArrays(1, &vao_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    for (unsigned p : {depth_, sky_, blob_}) glDeleteProgram(p);
    for (const LitProgram& v : variants_)
        if (v.id) glDeleteProgram(v.id);
    if (polyVao_) glDeleteVertexArrays(1, &polyVao_);
    if (polyVbo_) glDeleteBuffers(1, &polyVbo_);
    for (unsigned fbo : {shadowFbo_, staticFbo_})
        if (fbo) glDeleteFramebuffers(1, &fbo);
    for (unsigned texture : {shadowDepth_, staticDepth_})
        if (texture) glDeleteTextures(1, &texture);
    if (scene_.fbo) glDeleteFramebuffers(1, &scene_.fbo);
    if (scene_.color) glDeleteRenderbuffers(1, &scene_.color);
    if (scene_.depth) glDeleteRenderbuffers(1, &scene_.depth);
    if (keep_.fbo) glDeleteFramebuffers(1, &keep_.fbo);
    if (keep_.color) glDeleteRenderbuffers(1, &keep_.color);
    if (keep_.depth) glDeleteRenderbuffers(1, &keep_.depth);
}

bool GlRenderer::Impl::init(std::string& error) {
    if (!buildPrograms(error)) return false;
    uploadMeshes();
    makeShadowTriangleBuffer();
    glBindVertexArray(0);
    ensureShadowTarget(1024);
    ready_ = true;
    return true;
}

bool GlRenderer::Impl::buildPrograms(std::string& error) {
    depth_ = link(shaders::kDepthVertex, shaders::kDepthFragment, error);
    sky_ = depth_ ? link(shaders::kSkyVertex, shaders::kSkyFragment, error) : 0;
    blob_ = sky_ ? link(shaders::kBlobVertex, shaders::kBlobFragment, error) : 0;
    // The richest lit variant now, so a driver that refuses the shader says so at start-up.
    if (!blob_ || !buildVariant(Specular | Shadowed | Textured,
                                variants_[Specular | Shadowed | Textured], error)) {
        for (unsigned p : {depth_, sky_, blob_})
            if (p) glDeleteProgram(p);
        return false;
    }
    auto u = [](unsigned p, const char* name) { return glGetUniformLocation(p, name); };
    depthModel_ = u(depth_, "uModel");
    depthViewProj_ = u(depth_, "uViewProj");
    skyInverse_ = u(sky_, "uInverseViewProj");
    skySky_ = u(sky_, "uSky");
    skyHorizon_ = u(sky_, "uHorizon");
    skyGround_ = u(sky_, "uGround");
    blobMvp_ = u(blob_, "uMvp");
    blobOpacity_ = u(blob_, "uOpacity");
    return true;
}

void GlRenderer::Impl::uploadMeshes() {
    // Every built-in mesh in one buffer pair, drawn with a base vertex.
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (int k = 0; k < kMeshKindCount; ++k) {
        const MeshData& m = builtinMesh(static_cast<MeshKind>(k));
        MeshRange range;
        range.baseVertex = static_cast<int>(vertices.size());
        for (SubMesh s : m.subMeshes) {
            s.firstIndex += static_cast<std::uint32_t>(indices.size());
            range.subMeshes.push_back(s);
        }
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        if constexpr (gl::kBaseVertexDraws) {
            indices.insert(indices.end(), m.indices.begin(), m.indices.end());
        } else {
            for (std::uint32_t i : m.indices)
                indices.push_back(i + static_cast<std::uint32_t>(range.baseVertex));
            range.baseVertex = 0;
        }
        meshes_.push_back(std::move(range));
    }
    glGenVertexArrays(1, &vao_);
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    describeVertices();
}

void GlRenderer::Impl::makeShadowTriangleBuffer() {
    // The projected shadows' triangles: positions only, streamed each frame.
    glGenVertexArrays(1, &polyVao_);
    glBindVertexArray(polyVao_);
    glGenBuffers(1, &polyVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, polyVbo_);
    describeVertices();
}

bool GlRenderer::Impl::buildVariant(unsigned variant, LitProgram& program, std::string& error) {
    std::string defines;
    if (variant & Cutout) defines += "#define ALPHA_TEST 1\n";
    if (variant & Unlit) defines += "#define UNLIT 1\n";
    if (variant & Specular) defines += "#define SPECULAR 1\n";
    if (variant & Shadowed) defines += "#define SHADOWS 1\n";
    if (variant & Textured) defines += "#define TEXTURED 1\n";
    if (variant & SoftShadows) defines += "#define SOFT_SHADOWS 1\n";
    const unsigned p = link(shaders::kLitVertex, shaders::kLitFragment, error, defines.c_str());
    if (!p) {
        program.failed = true;
        return false;
    }
    auto u = [p](const char* name) { return glGetUniformLocation(p, name); };
    program.id = p;
    program.u = {u("uModel"),       u("uNormalMatrix"), u("uViewProj"),      u("uShadowMatrix"),
                 u("uUvTransform"), u("uNormalOffset"), u("uTexture"),       u("uShadowMap"),
                 u("uColor"),       u("uSurface"),      u("uCameraPos"),     u("uLightDir"),
                 u("uLightColor"),  u("uAmbientSky"),   u("uAmbientGround"), u("uShadow"),
                 u("uFogColor"),    u("uFog"),          u("uExposure"),      u("uLightShare")};
    glUseProgram(p);
    glUniform1i(program.u.texture, 0);
    glUniform1i(program.u.shadowMap, 1);
    return true;
}

const GlRenderer::Impl::LitProgram* GlRenderer::Impl::useVariant(unsigned variant,
                                                                 const Frame& frame) {
    LitProgram& program = variants_[variant];
    if (!program.id) {
        if (program.failed) return nullptr;
        std::string error;
        if (!buildVariant(variant, program, error)) {
            log::reportError("renderer: shader variant " + std::to_string(variant) +
                             " failed: " + error);
            return nullptr;
        }
    }
    glUseProgram(program.id);
    if (program.frame != frameNumber_) {
        program.frame = frameNumber_;
        const LitUniforms& u = program.u;
        setMat4(u.viewProj, frame.viewProj);
        setMat4(u.shadowMatrix, frame.shadowMatrix);
        glUniform1f(u.normalOffset, frame.normalOffset);
        setVec3(u.cameraPos, frame.cameraPos);
        setVec3(u.lightDir, frame.lightDir);
        setVec3(u.lightColor, frame.lightColor);
        setVec3(u.ambientSky, frame.ambientSky);
        setVec3(u.ambientGround, frame.ambientGround);
        setVec4(u.shadow, frame.shadow);
        setVec3(u.fogColor, frame.fogColor);
        setVec3(u.fog, frame.fog);
        glUniform1f(u.exposure, frame.exposure);
        glUniform1f(u.lightShare, 1.0f);
    }
    return &program;
}

int GlRenderer::shadowMapSide(int lightResolution, int drawnRows, bool fitThePicture) {
    const int side = std::clamp(lightResolution, 256, 4096);
    if (!fitThePicture) return side;
    int rows = 512;
    while (rows * 2 <= drawnRows) rows *= 2;
    return std::min(side, rows);
}

void GlRenderer::Impl::ensureShadowTarget(int resolution) {
    if (resolution == shadowSize_) return;
    shadowSize_ = resolution;
    squarePlaced_ = false;
    staticValid_ = false;
    // 16-bit depth: over the square's depth range (about 65 m) still a millimetre a step, at half
    // the memory of 24 bits (which take 32).
    for (auto [fbo, texture] :
         {std::pair{&shadowFbo_, &shadowDepth_}, {&staticFbo_, &staticDepth_}}) {
        if (!*fbo) glGenFramebuffers(1, fbo);
        if (!*texture) glGenTextures(1, texture);
        glBindTexture(GL_TEXTURE_2D, *texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, resolution, resolution, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *texture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sampledShadow_ = shadowDepth_;
}

void GlRenderer::Impl::ensureTarget(Target& t, int width, int height, bool depth) {
    if (t.fbo && width == t.width && height == t.height) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenRenderbuffers(1, &t.color);
        if (depth) glGenRenderbuffers(1, &t.depth);
    }
    t.width = width;
    t.height = height;
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    if (t.depth) {
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
}

// ---- the frame
void GlRenderer::Impl::drawMesh(MeshKind mesh, std::size_t subMesh) {
    const MeshRange& range = meshes_[static_cast<std::size_t>(mesh)];
    const SubMesh& s = range.subMeshes[subMesh];
    glDrawElementsBaseVertex(
        GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(s.firstIndex) * sizeof(std::uint32_t)),
        range.baseVertex);
    ++stats_.drawCalls;
}

void GlRenderer::Impl::drawRange(MeshKind mesh, std::uint32_t first, std::uint32_t count) {
    const MeshRange& range = meshes_[static_cast<std::size_t>(mesh)];
    const std::uint32_t start = range.subMeshes[0].firstIndex + first;
    glDrawElementsBaseVertex(
        GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<std::uintptr_t>(start) * sizeof(std::uint32_t)),
        range.baseVertex);
    ++stats_.drawCalls;
}

// The camera as gather() sees it.
struct GlRenderer::Impl::View {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 forward{0.0f};
    Vec2 screen{0.0f};
    float verticalFov = 0.0f;
    float margin = 0.0f;   // pixels: a see-through renderer fades this far before what it hides
    float seconds = 0.0f;  // of this frame, unscaled
};

void GlRenderer::Impl::gather(Runtime& runtime, const Camera& camera, const Frame& frame,
                              float aspect) {
    opaque_.clear();
    transparent_.clear();
    keepVisible_.clear();
    auto& world = RenderWorld::of(runtime);
    world.compact();
    View view;
    view.position = camera.transform().position();
    view.rotation = camera.transform().rotation();
    view.forward = view.rotation * kForward;
    view.screen = runtime.screenSize();
    view.verticalFov = camera.verticalFieldOfView(aspect);
    // A see-through renderer fades a little before it reaches what it must not hide.
    view.margin = 0.02f * view.screen.y;
    findKeepVisible(world, frame, view);
    view.seconds = runtime.time().unscaledDeltaTime;
    for (const auto& ref : world.renderers()) {
        MeshRenderer* r = ref.get();
        if (!r || !r->isActiveAndEnabled()) continue;
        gatherRenderer(*r, frame, view);
    }
    sortItems();
    stats_.transparent = static_cast<int>(transparent_.size());
}

void GlRenderer::Impl::findKeepVisible(const RenderWorld& world, const Frame& frame,
                                       const View& view) {
    for (const auto& ref : world.renderers()) {
        const MeshRenderer* r = ref.get();
        if (!r || !r->keepVisible || !r->isActiveAndEnabled()) continue;
        ScreenRect rect = screenRectOf(r->worldBounds(), frame.viewProj, view.position,
                                       view.forward, view.screen);
        // It shows at least minScreenSize wide, so it covers at least that much.
        const Vec2 grow = glm::max(Vec2(r->minScreenSize) - (rect.max - rect.min), Vec2(0.0f));
        rect.min -= grow * 0.5f;
        rect.max += grow * 0.5f;
        keepVisible_.push_back(rect);
    }
}

void GlRenderer::Impl::gatherRenderer(MeshRenderer& r, const Frame& frame, const View& view) {
    float depth = 0.0f;
    const Mat4 model = drawnModel(r, view, depth);
    if (model == r.drawnModel) {
        if (r.stillFrames < kStillFrames) ++r.stillFrames;
    } else {
        r.drawnModel = model;
        r.stillFrames = 0;
    }
    const bool still = r.stillFrames >= kStillFrames;
    bool seeThrough = false;
    const Color tint = seeThroughTint(r, frame, view, seeThrough);
    const std::size_t subMeshes = meshes_[static_cast<std::size_t>(r.mesh)].subMeshes.size();
    for (std::size_t i = 0; i < subMeshes; ++i) {
        const Material& m = r.materialFor(i);
        const unsigned variant = variantFor(m, r);
        const bool transparent = m.transparent() || tint.a < 0.999f;
        DrawItem item{model,  &r,      &m,
                      tint,   depth,   static_cast<std::uint16_t>(i),
                      r.mesh, variant, seeThrough && !m.transparent(),
                      still};
        if (transparent)
            transparent_.push_back(item);
        else
            opaque_.push_back(item);
    }
}

Mat4 GlRenderer::Impl::drawnModel(const MeshRenderer& r, const View& view, float& depth) {
    Mat4 model;
    if (r.billboard) {
        const Transform& t = r.transform();
        const Quat roll = glm::angleAxis(glm::radians(t.eulerAngles().z), kForward);
        model = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(view.rotation * roll) *
                glm::scale(Mat4(1.0f), t.lossyScale() * r.size);
    } else {
        model = r.localToWorldMatrix();
    }
    depth = glm::dot(Vec3(model[3]) - view.position, view.forward);
    if (r.minScreenSize > 0.0f) {
        const float grow = minSizeScale(drawnDiameter(r.mesh, model), depth, view.verticalFov,
                                        view.screen.y, r.minScreenSize);
        if (grow > 1.0f) model = scaledAboutCentre(r.mesh, model, grow);
    }
    return model;
}

Color GlRenderer::Impl::seeThroughTint(MeshRenderer& r, const Frame& frame, const View& view,
                                       bool& seeThrough) const {
    Color tint = r.tint;
    if (r.seeThroughOpacity < 0.999f) {
        bool covering = false;
        if (!keepVisible_.empty()) {
            const ScreenRect rect = screenRectOf(r.worldBounds(), frame.viewProj, view.position,
                                                 view.forward, view.screen);
            for (const ScreenRect& keep : keepVisible_)
                if (keep.farDepth > rect.nearDepth && rect.overlaps(keep, view.margin))
                    covering = true;
        }
        r.seeThroughAmount =
            stepSeeThrough(r.seeThroughAmount, covering, view.seconds, kSeeThroughFadeSeconds);
        tint.a *= seeThroughAlpha(std::clamp(r.seeThroughOpacity, 0.0f, 1.0f), r.seeThroughAmount);
        seeThrough = tint.a < 0.999f;
    }
    return tint;
}

unsigned GlRenderer::Impl::variantFor(const Material& m, const MeshRenderer& r) const {
    unsigned variant = 0;
    if (m.alphaCutoff > 0.0f) variant |= Cutout;
    // Untextured materials read a white texel and matte ones get no highlight from the same
    // program: a texel and a few values per pixel cost less than a program of their own (Mesa
    // keeps its compiled code and state per program).
    variant |= Textured;
    if (m.unlit)
        variant |= Unlit;
    else {
        variant |= Specular;
        if (r.receiveShadow) variant |= shadowBits_;
    }
    return variant;
}

void GlRenderer::Impl::sortItems() {
    // Opaque: near to far, so the depth test rejects hidden pixels before they are shaded (the
    // fragment work is what costs on a software renderer).
    std::sort(opaque_.begin(), opaque_.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
    // Transparent: far to near; at equal depth the higher sorting order on top.
    std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.renderer->sortingOrder < b.renderer->sortingOrder;
    });
}

void GlRenderer::Impl::placeShadowSquare(const Light& light, const Camera& camera, Frame& frame) {
    const float radius = std::max(light.shadowDistance, 0.5f) * 0.5f;
    // The square is a quarter wider than asked and moves only once the wanted centre has left
    // that margin: a camera sliding after the ball keeps it (and so the static shadows) in place.
    const float margin = radius * 0.25f;
    const float cover = radius + margin;
    const Vec3 camPos = camera.transform().position();
    const Vec3 camFwd = camera.transform().rotation() * kForward;
    const Vec3 d = frame.lightDir;
    const Vec3 up = std::abs(d.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Mat4 view = glm::lookAtLH(Vec3{0.0f}, d, up);
    const Vec3 wanted = Vec3(view * Vec4(camPos + camFwd * radius, 1.0f));
    const Vec3 off = glm::abs(wanted - squareCentre_);
    if (!squarePlaced_ || d != squareLight_ || radius != squareRadius_ || off.x > margin ||
        off.y > margin || off.z > margin) {
        // On whole texels, so shadow edges land on the same pixels wherever it is placed.
        const float texel = 2.0f * cover / static_cast<float>(shadowSize_);
        squareCentre_ = {std::floor(wanted.x / texel) * texel, std::floor(wanted.y / texel) * texel,
                         wanted.z};
        squareLight_ = d;
        squareRadius_ = radius;
        squarePlaced_ = true;
    }
    const Vec3 c = squareCentre_;
    // Casters up to 40 m towards the light still shade the covered area.
    const Mat4 proj = glm::orthoLH_NO(c.x - cover, c.x + cover, c.y - cover, c.y + cover,
                                      c.z - cover - 40.0f, c.z + cover + 10.0f);
    frame.shadowMatrix = proj * view;
    frame.shadow = {std::clamp(light.shadowStrength, 0.0f, 1.0f),
                    1.0f / static_cast<float>(shadowSize_), 0.0f, 0.0f};
    frame.normalOffset = 2.0f * cover / static_cast<float>(shadowSize_) * 1.5f;
}

std::uint64_t GlRenderer::Impl::staticShadowKey(const Frame& frame) const {
    // Summed per caster, so the key does not depend on the draw order (which follows the camera).
    std::uint64_t key = 0;
    for (const auto* items : {&opaque_, &transparent_})
        for (const DrawItem& item : *items) {
            if (!item.still || !item.renderer->castShadow ||
                (items == &transparent_ && !item.seeThrough))
                continue;
            std::uint64_t h = 0xcbf29ce484222325ull;
            const auto mix = [&h](const auto& value) {
                const auto* b = reinterpret_cast<const unsigned char*>(&value);
                for (std::size_t i = 0; i < sizeof value; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
            };
            mix(item.model);
            mix(item.mesh);
            mix(item.subMesh);
            key += h;
        }
    std::uint64_t h = key;
    const auto* b = reinterpret_cast<const unsigned char*>(&frame.shadowMatrix);
    for (std::size_t i = 0; i < sizeof frame.shadowMatrix; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    return h;
}

void GlRenderer::Impl::renderShadowMap(const Light& light, const Camera& camera, Frame& frame) {
    ensureShadowTarget(shadowMapSide(light.shadowResolution, drawH_, shadowsFit_));
    placeShadowSquare(light, camera, frame);
    stats_.shadowCasters = 0;
    glUseProgram(depth_);
    setMat4(depthViewProj_, frame.shadowMatrix);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glViewport(0, 0, shadowSize_, shadowSize_);
    // still: the kept static shadows; moving: the rest, drawn every frame.
    const auto drawCasters = [this](bool still) {
        bool any = false;
        for (const auto* items : {&opaque_, &transparent_})
            for (const DrawItem& item : *items) {
                if (item.still != still || !item.renderer->castShadow ||
                    (items == &transparent_ && !item.seeThrough))
                    continue;
                any = true;
                setMat4(depthModel_, item.model);
                drawMesh(item.mesh, item.subMesh);
                ++stats_.shadowCasters;
            }
        return any;
    };
    const std::uint64_t key = staticShadowKey(frame);
    if (!staticValid_ || key != staticKey_) {
        glBindFramebuffer(GL_FRAMEBUFFER, staticFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(true);
        staticKey_ = key;
        staticValid_ = true;
        stats_.staticShadowsDrawn = true;
    }
    bool moving = false;
    for (const auto* items : {&opaque_, &transparent_})
        for (const DrawItem& item : *items)
            moving = moving || (!item.still && item.renderer->castShadow &&
                                (items == &opaque_ || item.seeThrough));
    if (moving) {
        // The static shadows copied in (a plain copy of the same format, no drawing), the moving
        // casters drawn over them.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, staticFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_,
                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        drawCasters(false);
        sampledShadow_ = shadowDepth_;
    } else {
        sampledShadow_ = staticDepth_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Impl::drawItems(const std::vector<DrawItem>& items, const Frame& frame,
                                 bool transparent) {
    if (items.empty()) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sampledShadow_);
    glActiveTexture(GL_TEXTURE0);

    const LitProgram* program = nullptr;
    unsigned variant = kVariants;
    const Material* bound = nullptr;
    bool culling = true;
    BlendMode blend = BlendMode::Opaque;
    glEnable(GL_CULL_FACE);
    for (const DrawItem& item : items) {
        if (item.receiver >= 0) continue;  // drawn with its projected shadows, last
        const Material& m = *item.material;
        if (item.variant != variant) {
            variant = item.variant;
            program = useVariant(variant, frame);
            bound = nullptr;  // material uniforms live in each program
        }
        if (!program) continue;
        const LitUniforms& u = program->u;
        if (&m != bound) {
            bound = &m;
            glBindTexture(GL_TEXTURE_2D, m.mainTexture ? textures_.glName(m.mainTexture, true)
                                                       : textures_.white());
            setVec4(u.surface, {m.smoothness, m.emission, m.alphaCutoff,
                                std::exp2(3.0f + m.smoothness * 7.0f)});
            setVec4(u.uvTransform, {m.textureScale, m.textureOffset});
            if (m.doubleSided == culling) {
                culling = !m.doubleSided;
                if (culling)
                    glEnable(GL_CULL_FACE);
                else
                    glDisable(GL_CULL_FACE);
            }
            if (transparent && m.blend != blend) {
                blend = m.blend;
                if (blend == BlendMode::Additive)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        const Vec3 rgb = toLinear(m.color) * Vec3(item.tint);
        setVec4(u.color, {rgb, m.color.a * item.tint.a});
        setMat4(u.model, item.model);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
        drawMesh(item.mesh, item.subMesh);
    }
    if (!culling) glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::setItemUniforms(const LitProgram& program, const DrawItem& item) {
    const LitUniforms& u = program.u;
    const Material& m = *item.material;
    glBindTexture(GL_TEXTURE_2D,
                  m.mainTexture ? textures_.glName(m.mainTexture, true) : textures_.white());
    setVec4(u.surface,
            {m.smoothness, m.emission, m.alphaCutoff, std::exp2(3.0f + m.smoothness * 7.0f)});
    setVec4(u.uvTransform, {m.textureScale, m.textureOffset});
    const Vec3 rgb = toLinear(m.color) * Vec3(item.tint);
    setVec4(u.color, {rgb, m.color.a * item.tint.a});
    setMat4(u.model, item.model);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
}

bool GlRenderer::Impl::shadowsProjectedOn(const MeshRenderer& renderer) const {
    return std::find(receiverRenderers_.begin(), receiverRenderers_.end(), &renderer) !=
           receiverRenderers_.end();
}

bool GlRenderer::Impl::readsShadowMap(const MeshRenderer& renderer) const {
    if (!needMap_) return false;
    for (const auto* items : {&opaque_, &transparent_})
        for (const DrawItem& item : *items)
            if (item.renderer == &renderer && (item.variant & Shadowed)) return true;
    return false;
}

void GlRenderer::Impl::planShadows(const Frame& frame) {
    receivers_.clear();
    casters_.clear();
    receiverItems_.clear();
    receiverRenderers_.clear();
    needMap_ = false;
    if (!shadowBits_) return;
    // Flat, still, opaque, single-sided receivers take projected shadows; the rest read the map.
    if (projectedOn_)
        for (std::size_t i = 0; i < opaque_.size(); ++i) {
            DrawItem& item = opaque_[i];
            const Material& m = *item.material;
            if (!(item.variant & Shadowed) || !item.still || flatFaces(item.mesh).empty() ||
                item.subMesh != 0 || (item.variant & Cutout) || m.doubleSided)
                continue;
            item.receiver = static_cast<int>(receivers_.size());
            item.variant &= ~(Shadowed | SoftShadows);
            receivers_.push_back({item.model, item.mesh, item.renderer->castShadow});
            receiverItems_.push_back(i);
            receiverRenderers_.push_back(item.renderer);
        }
    for (const auto* items : {&opaque_, &transparent_})
        for (const DrawItem& item : *items) {
            if (item.variant & Shadowed) needMap_ = true;
            if (!item.renderer->castShadow || (items == &transparent_ && !item.seeThrough))
                continue;
            casters_.push_back({item.model, item.mesh, item.subMesh, item.still});
        }
    if (receivers_.empty()) return;
    projected_.plan(receivers_, casters_, frame.lightDir);
    stats_.projectedReceivers = static_cast<int>(receivers_.size());
}

void GlRenderer::Impl::drawReceivers(const Frame& frame) {
    if (receiverItems_.empty()) return;
    const auto& faces = projected_.faces();
    const auto& tris = projected_.triangles();
    // The shadow triangles of the faces the camera sees, receiver by receiver (a flat face seen
    // from behind is culled anyway, and its triangles would mark the pixels of the front).
    upload_.clear();
    receiverDraws_.assign(receiverItems_.size(), {});
    for (const auto& face : faces) {
        if (glm::dot(face.normal, face.centre - frame.cameraPos) >= 0.0f) continue;
        ReceiverDraw& d = receiverDraws_[static_cast<std::size_t>(face.receiver)];
        if (d.count == 0) d.first = static_cast<std::uint32_t>(upload_.size());
        upload_.insert(upload_.end(), tris.begin() + face.firstVertex,
                       tris.begin() + face.firstVertex + face.vertexCount);
        d.count = static_cast<std::uint32_t>(upload_.size()) - d.first;
    }
    if (!upload_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, polyVbo_);
        const std::size_t bytes = upload_.size() * sizeof(Vertex);
        if (bytes > polyCapacity_) {
            polyCapacity_ = std::max(bytes, polyCapacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(polyCapacity_), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), upload_.data());
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sampledShadow_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
    const float shadowed = 1.0f - frame.shadow.x;
    for (std::size_t r = 0; r < receiverItems_.size(); ++r) {
        const DrawItem& item = opaque_[receiverItems_[r]];
        const ReceiverDraw& d = receiverDraws_[r];
        const LitProgram* lit = useVariant(item.variant, frame);
        if (!lit) continue;
        setItemUniforms(*lit, item);
        if (d.count == 0) {
            drawMesh(item.mesh, 0);
            continue;
        }
        drawShadowed(*lit, item, d.first, d.count, shadowed);
    }
}

void GlRenderer::Impl::drawShadowed(const LitProgram& lit, const DrawItem& item,
                                    std::uint32_t firstVertex, std::uint32_t vertexCount,
                                    float shadowed) {
    // The shadow's own triangles first, which lie on the receiver's faces in its own space with
    // their normals and texture coordinates, drawn as the receiver in shadow and pulled the least
    // step towards the camera; then the receiver lit, whose pixels under them fail the depth
    // test. Each pixel of the face is shaded once (where shadows overlap, twice in the same
    // colour), and no pass marks anything first.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glUniform1f(lit.u.lightShare, shadowed);
    glBindVertexArray(polyVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex), static_cast<GLsizei>(vertexCount));
    ++stats_.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUniform1f(lit.u.lightShare, 1.0f);
    glBindVertexArray(vao_);
    drawMesh(item.mesh, 0);
}

void GlRenderer::Impl::drawSky(const Frame& frame) {
    glUseProgram(sky_);
    setMat4(skyInverse_, glm::inverse(frame.viewProj));
    setVec3(skySky_, frame.sky);
    setVec3(skyHorizon_, frame.horizon);
    setVec3(skyGround_, frame.ground);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glBindVertexArray(vao_);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::drawBlobs(Runtime& runtime, const Frame& frame) {
    const auto& world = RenderWorld::of(runtime);
    bool started = false;
    for (const auto& ref : world.blobs()) {
        const BlobShadow* b = ref.get();
        if (!b || !b->isActiveAndEnabled() || b->fadeHeight <= 0.0f) continue;
        const Vec3 p = b->transform().position();
        const auto surface = world.surfaceBelow(p, b->object().getComponent<MeshRenderer>());
        if (!surface) continue;
        const float k = (p.y - *surface) / b->fadeHeight;
        if (k >= 1.0f) continue;
        if (!started) {
            started = true;
            glUseProgram(blob_);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -4.0f);
        }
        // Higher up: wider and fainter, as a real penumbra grows with distance.
        const float diameter = 2.0f * b->radius * (1.0f + k);
        const Mat4 model = glm::scale(glm::translate(Mat4(1.0f), {p.x, *surface + 0.001f, p.z}),
                                      {diameter, 1.0f, diameter});
        setMat4(blobMvp_, frame.viewProj * model);
        glUniform1f(blobOpacity_, std::clamp(b->opacity, 0.0f, 1.0f) * (1.0f - k) * (1.0f - k));
        drawMesh(MeshKind::Plane, 0);
    }
    if (started) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

void GlRenderer::Impl::finish(unsigned target, int w, int h, int screenW, int screenH) {
    if (target) {
        // Scale the reduced scene up into the window; what draws next (the UI) draws sharp on top.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const GLenum filter = w == screenW && h == screenH ? GL_NEAREST : GL_LINEAR;
        glBlitFramebuffer(0, 0, w, h, 0, 0, screenW, screenH, GL_COLOR_BUFFER_BIT, filter);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, screenW, screenH);
}

namespace {
// Hashes what a picture is made of: equal hashes, equal pictures.
class PictureHash {
  public:
    template <typename T>
    void add(const T& value) {
        // Reading a value as raw bytes makes sense only for such types. Padding would be hashed
        // along with the rest, so members are better added one by one where a type has any.
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* b = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(T); ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};
}  // namespace

std::uint64_t GlRenderer::Impl::pictureHash(Runtime& runtime, const Frame& frame) const {
    PictureHash h;
    h.add(screenW_);
    h.add(screenH_);
    h.add(drawW_);
    h.add(drawH_);
    h.add(scaled_);
    h.add(camera_ != nullptr);
    h.add(shadowBits_);
    h.add(shadowsFit_);
    h.add(projectedOn_);
    h.add(frame);
    if (light_) {
        h.add(light_->shadowResolution);
        h.add(light_->shadowStrength);
        h.add(light_->shadowDistance);
    }
    for (const auto* items : {&opaque_, &transparent_})
        for (const DrawItem& item : *items) {
            const Material& m = *item.material;
            h.add(item.model);
            h.add(item.tint);
            h.add(item.subMesh);
            h.add(item.mesh);
            h.add(item.variant);
            h.add(item.seeThrough);
            h.add(item.renderer->castShadow);
            h.add(item.renderer->sortingOrder);
            h.add(m.color);
            h.add(m.textureScale);
            h.add(m.textureOffset);
            h.add(m.smoothness);
            h.add(m.emission);
            h.add(m.blend);
            h.add(m.alphaCutoff);
            h.add(m.doubleSided);
            if (m.mainTexture) {
                h.add(m.mainTexture->id());
                h.add(m.mainTexture->version());
            }
        }
    if (camera_)
        for (const auto& ref : RenderWorld::of(runtime).blobs()) {
            const BlobShadow* b = ref.get();
            if (!b || !b->isActiveAndEnabled()) continue;
            h.add(b->transform().position());
            h.add(b->radius);
            h.add(b->opacity);
            h.add(b->fadeHeight);
        }
    return h.value();
}

bool GlRenderer::Impl::prepare(Runtime& runtime) {
    stats_ = {};
    camera_ = nullptr;
    light_ = nullptr;
    if (!ready_) return changed_ = true;
    if (!frame_) frame_ = std::make_unique<Frame>();
    Frame& frame = *frame_;
    frame = Frame{};
    auto& world = RenderWorld::of(runtime);
    const RenderEnvironment defaults;
    const RenderEnvironment* env = world.environment();
    if (!env) env = &defaults;

    frame.sky = Vec3(env->skyColor);
    frame.horizon = Vec3(env->horizonColor);
    frame.ground = Vec3(env->groundColor) * 0.8f;
    frame.fogColor = frame.horizon;
    if (env->fogEnd > env->fogStart)
        frame.fog = {env->fogStart, 1.0f / (env->fogEnd - env->fogStart), 0.0f};
    frame.exposure = env->exposure;

    const Vec2 size = runtime.screenSize();
    screenW_ = std::max(1, static_cast<int>(size.x));
    screenH_ = std::max(1, static_cast<int>(size.y));
    scaled_ = renderScale_ < 0.999f;
    drawW_ = scaled_ ? std::max(1, static_cast<int>(static_cast<float>(screenW_) * renderScale_))
                     : screenW_;
    drawH_ = scaled_ ? std::max(1, static_cast<int>(static_cast<float>(screenH_) * renderScale_))
                     : screenH_;
    opaque_.clear();
    transparent_.clear();
    shadowBits_ = 0;
    const Camera* camera = Camera::main(runtime);
    if (camera) {
        const float aspect = static_cast<float>(drawW_) / static_cast<float>(drawH_);
        frame.viewProj = cameraViewProjection(*camera, aspect);
        frame.cameraPos = camera->transform().position();
        const Light* light = world.light();
        const bool shadows = light && light->shadows && shadowQuality_ != ShadowQuality::Off;
        const bool soft = shadows && light->softShadows && shadowQuality_ == ShadowQuality::Soft;
        shadowBits_ = shadows ? (Shadowed | (soft ? SoftShadows : 0u)) : 0u;
        gather(runtime, *camera, frame, aspect);
        if (light) {
            frame.lightDir = light->direction();
            frame.lightColor = toLinear(light->color) * light->intensity;
            frame.ambientSky = toLinear(light->ambient) * light->ambientIntensity;
        } else {
            // No light in the scene: a soft one from above, behind the camera.
            frame.lightDir =
                glm::normalize(camera->transform().rotation() * Vec3{0.3f, -1.0f, 0.6f});
            frame.ambientSky = toLinear(Color{0.6f, 0.68f, 0.8f, 1.0f}) * 0.45f;
        }
        frame.ambientGround =
            toLinear(env->groundColor) * (light ? light->ambientIntensity : 0.45f);
        camera_ = camera;
        light_ = shadows ? light : nullptr;
        if (light) frame.shadow.x = std::clamp(light->shadowStrength, 0.0f, 1.0f);
        planShadows(frame);
    } else {
        receiverItems_.clear();
        needMap_ = false;
    }
    next_ = pictureHash(runtime, frame);
    changed_ = !rendered_ || next_ != picture_;
    return changed_;
}

void GlRenderer::Impl::render(Runtime& runtime) {
    if (!ready_ || !frame_) return;
    textures_.collect();
    Frame& frame = *frame_;
    const int w = drawW_, h = drawH_, screenW = screenW_, screenH = screenH_;
    if (!changed_ && kept_) {
        // Nothing moved: the last picture again, without a single draw.
        finish(scaled_ ? scene_.fbo : keep_.fbo, w, h, screenW, screenH);
        stats_.kept = true;
        return;
    }
    // Still for a frame at full scale: this one is kept (its colour copied aside once drawn).
    unsigned target = 0;
    if (scaled_) {
        ensureTarget(scene_, w, h, true);
        target = scene_.fbo;
    }
    const bool keep = !scaled_ && !changed_;
    picture_ = next_;
    rendered_ = true;
    kept_ = scaled_ || keep;
    clearTarget(target, w, h, frame);
    if (!camera_) {
        kept_ = scaled_;  // a clear is as cheap as the copy back
        finish(target, w, h, screenW, screenH);
        return;
    }
    drawScene(runtime, frame, target, w, h);
    if (keep) keepPicture(w, h);
    finish(target, w, h, screenW, screenH);
#ifndef NDEBUG
    // One check a frame, in debug builds only: checks per draw would stall the pipeline.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR)
        log::reportError("renderer: OpenGL error " + std::to_string(e));
#endif
}

void GlRenderer::Impl::clearTarget(unsigned target, int w, int h, const Frame& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClearColor(frame.horizon.r, frame.horizon.g, frame.horizon.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Impl::drawScene(Runtime& runtime, Frame& frame, unsigned target, int w, int h) {
    glBindVertexArray(vao_);
    // Left-handed world: triangles wound outward-counter-clockwise in the maths show clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);

    ++frameNumber_;
    if (light_ && needMap_) {
        renderShadowMap(*light_, *camera_, frame);
        stats_.shadowMapDrawn = true;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, w, h);
    }

    drawItems(opaque_, frame, false);
    drawReceivers(frame);
    drawSky(frame);
    drawBlobs(runtime, frame);
    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawItems(transparent_, frame, true);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CCW);  // what ImGui and other GL users expect
}

void GlRenderer::Impl::keepPicture(int w, int h) {
    // Colour only: the kept picture is never drawn into, so it needs no depth of its own.
    ensureTarget(keep_, w, h, false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, keep_.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
