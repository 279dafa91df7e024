#include "platform/render/window.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/runtime.h"
#include "platform/input/input_stage.h"
#include "platform/render/camera.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // (x, y) from the bottom left, as screen points are.
    Vec3 at(Vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, width - 1);
        const int y = std::clamp(height - 1 - static_cast<int>(p.y), 0, height - 1);
        const std::uint8_t* c =
            &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)) *
                 3];
        return Vec3{c[0], c[1], c[2]};
    }
};

float luminance(Vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

std::string describe(Vec3 c) {
    return "rgb(" + std::to_string(int(c.r)) + ", " + std::to_string(int(c.g)) + ", " +
           std::to_string(int(c.b)) + ")";
}

// A window with the renderer attached, and a scene built in code: a green box on a grey floor, a
// white sphere above it, a red marker to the right (+x), a light shining straight down.
class WindowFixture : public ::testing::Test {
  protected:
    Window window;
    std::unique_ptr<GlRenderer> renderer;
    Runtime rt{{1, false}};
    std::unique_ptr<InputStage> inputStage;
    fs::path shot;
    Camera* camera = nullptr;
    MeshRenderer* box = nullptr;
    MeshRenderer* sphere = nullptr;
    Light* sun = nullptr;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(window.open(
            {.title = "render test", .width = 1280, .height = 720, .vsync = false}, error))
            << error;
        renderer = std::make_unique<GlRenderer>(window.textures());
        ASSERT_TRUE(renderer->init(error)) << error;
        auto& input = rt.setService(std::make_shared<Input>());
        inputStage = std::make_unique<InputStage>(input);
        rt.addStage(inputStage.get());
        window.attach(rt, *inputStage, renderer.get());
        shot =
            fs::temp_directory_path() / ("tt_render_shot_" + std::to_string(::getpid()) + ".png");
        buildScene();
    }
    void TearDown() override {
        if (inputStage) window.detach(rt, *inputStage);
        // TT_KEEP_SHOTS=DIR keeps each test's last frame there, to look at.
        if (const char* keep = std::getenv("TT_KEEP_SHOTS"); keep && fs::exists(shot)) {
            std::error_code ec;
            fs::copy_file(
                shot,
                fs::path(keep) /
                    (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     ".png"),
                fs::copy_options::overwrite_existing, ec);
        }
        fs::remove(shot);
    }

    MeshRenderer& add(const char* name, MeshKind mesh, Vec3 position, Vec3 size, Color color) {
        auto& o = rt.createObject(name);
        o.transform().setPosition(position);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        r.size = size;
        r.material = std::make_shared<Material>();
        r.material->name = name;
        r.material->color = color;
        return r;
    }

    void buildScene() {
        auto& cam = rt.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0.0f, 2.0f, -3.5f});
        cam.transform().setRotation(glm::quatLookAtLH(
            glm::normalize(Vec3{0.0f, 0.6f, 0.0f} - Vec3{0.0f, 2.0f, -3.5f}), kUp));
        camera = &cam.addComponent<Camera>();
        camera->fieldOfView = 50.0f;
        auto& sunObject = rt.createObject("Sun");
        sunObject.transform().setEulerAngles({90.0f, 0.0f, 0.0f});
        sun = &sunObject.addComponent<Light>();
        add("Floor", MeshKind::Plane, {0, 0, 0}, {12, 1, 12}, Color{0.55f, 0.57f, 0.6f, 1});
        box = &add("Box", MeshKind::Box, {0, 0.3f, 0}, {1.2f, 0.6f, 1.2f},
                   Color{0.18f, 0.67f, 0.29f, 1});
        sphere = &add("Sphere", MeshKind::Sphere, {0, 1.2f, 0}, Vec3{0.6f}, Color{1, 1, 1, 1});
        add("Marker", MeshKind::Box, {1.6f, 0.25f, 0}, Vec3{0.5f}, Color{0.85f, 0.1f, 0.1f, 1});
    }

    // Runs a few frames and reads the last one back from its PNG.
    Image capture(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            rt.frame(1.0f / 60.0f);
            if (i + 1 < frames) window.present();
        }
        std::string error;
        EXPECT_TRUE(window.screenshot(shot, error)) << error;
        window.present();
        Image img;
        int channels = 0;
        stbi_uc* data = stbi_load(shot.c_str(), &img.width, &img.height, &channels, 3);
        EXPECT_TRUE(data) << "cannot read back " << shot;
        if (data) {
            img.rgb.assign(data, data + static_cast<std::size_t>(img.width) *
                                            static_cast<std::size_t>(img.height) * 3);
            stbi_image_free(data);
        }
        return img;
    }
    Vec2 screen(Vec3 world) const { return Vec2(camera->worldToScreenPoint(world)); }
};

}  // namespace

TEST_F(WindowFixture, DrawsTheSceneWhereTheCameraSaysThingsAre) {
    const Image img = capture();
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);

    // The sphere's upper half, which the light from above reaches.
    const Vec3 sphere = img.at(screen({0, 1.42f, -0.15f}));
    EXPECT_GT(std::min({sphere.r, sphere.g, sphere.b}), 150.0f) << describe(sphere);
    EXPECT_LT(std::max({sphere.r, sphere.g, sphere.b}) - std::min({sphere.r, sphere.g, sphere.b}),
              60.0f)
        << describe(sphere);

    const Vec3 front = img.at(screen({0, 0.3f, -0.6f}));
    EXPECT_GT(front.g, front.r + 30.0f) << describe(front);
    EXPECT_GT(front.g, front.b + 30.0f) << describe(front);

    // Left-handed: the marker at +x is drawn on the right half.
    const Vec2 markerAt = screen({1.6f, 0.25f, -0.25f});
    EXPECT_GT(markerAt.x, 640.0f);
    const Vec3 marker = img.at(markerAt);
    EXPECT_GT(marker.r, marker.g + 60.0f) << describe(marker);

    // The sphere's shadow darkens the box top straight below it, not its corner.
    const Vec3 under = img.at(screen({0, 0.6f, 0}));
    const Vec3 corner = img.at(screen({0.45f, 0.6f, -0.45f}));
    EXPECT_GT(corner.g, corner.r) << describe(corner);
    EXPECT_LT(luminance(under), 0.75f * luminance(corner))
        << describe(under) << " vs " << describe(corner);

    // The sky above everything: light and bluish, not the floor or the box.
    const Vec3 sky = img.at({640, 715});
    EXPECT_GT(sky.b, sky.r) << describe(sky);
    EXPECT_GT(luminance(sky), 120.0f) << describe(sky);
}

TEST_F(WindowFixture, AReducedRenderScaleStillFillsTheWindow) {
    renderer->setRenderScale(0.5f);
    const Image img = capture();
    ASSERT_EQ(img.width, 1280);
    const Vec3 front = img.at(screen({0, 0.3f, -0.6f}));
    EXPECT_GT(front.g, front.r + 30.0f) << describe(front);
    const Vec2 markerAt = screen({1.6f, 0.25f, -0.25f});
    const Vec3 marker = img.at(markerAt);
    EXPECT_GT(marker.r, marker.g + 60.0f) << describe(marker);
    const Vec3 sky = img.at({640, 715});
    EXPECT_GT(sky.b, sky.r) << describe(sky);
}

TEST_F(WindowFixture, MaterialChangesAndTransparencyShowInTheNextFrame) {
    const Vec2 boxFront = screen({0, 0.3f, -0.6f});
    const Vec2 sphereAt = screen({0, 1.2f, -0.25f});
    const Vec3 whiteBefore = capture().at(sphereAt);

    box->material->color = Color{0.1f, 0.2f, 0.9f, 1.0f};
    // A half-transparent red quad between the camera and the sphere, turned towards the camera.
    auto& veil = add("Veil", MeshKind::Quad, {0, 1.3f, -0.8f}, Vec3{0.5f}, Color{1, 0, 0, 0.5f});
    veil.billboard = true;
    veil.material->unlit = true;
    const Image img = capture();

    const Vec3 front = img.at(boxFront);
    EXPECT_GT(front.b, front.g + 30.0f) << describe(front);
    const Vec3 veiled = img.at(screen({0, 1.3f, -0.8f}));
    EXPECT_GT(veiled.r, veiled.g + 60.0f) << describe(veiled);
    EXPECT_GT(veiled.g, 40.0f) << "the sphere should show through: " << describe(veiled);
    EXPECT_LT(veiled.g, whiteBefore.g - 40.0f) << describe(veiled);
}

TEST_F(WindowFixture, ImGuiLayersDrawOverTheScene) {
    const Vec2 corner{1240.0f, 360.0f};  // the right edge's middle, where the overlay's box sits
    const Vec3 plain = capture().at(corner);
    DiagnosticsOverlay overlay;
    overlay.setVisible(true);
    window.addImGuiLayer(&overlay);
    const Vec3 covered = capture().at(corner);
    window.removeImGuiLayer(&overlay);
    EXPECT_LT(luminance(covered), luminance(plain) - 30.0f)
        << describe(plain) << " vs " << describe(covered);
    EXPECT_EQ(overlay.frames().count(), 3u);
}

// Draws a texture through the runtime's GlTextures service, as the UI's images do.
struct ImageLayer final : ImGuiLayer {
    TextureRef texture = Texture::solid("orange", 4, 4, Color{1.0f, 0.5f, 0.0f, 1.0f});
    void drawImGui(Runtime& runtime, Vec2) override {
        auto* textures = runtime.findService<GlTextures>();
        if (!textures) return;
        ImGui::GetBackgroundDrawList()->AddImage(textures->imguiId(texture), ImVec2(100, 100),
                                                 ImVec2(160, 160));
    }
};

TEST_F(WindowFixture, ImGuiImagesShowTexturesFromTheSharedCache) {
    ImageLayer layer;
    window.addImGuiLayer(&layer);
    const Vec3 c = capture().at({130.0f, 720.0f - 130.0f});
    window.removeImGuiLayer(&layer);
    EXPECT_GT(c.r, 240.0f) << describe(c);
    EXPECT_NEAR(c.g, 128.0f, 12.0f) << describe(c);
    EXPECT_LT(c.b, 15.0f) << describe(c);
    // A change to the pixels reaches the GPU copy before the next draw.
    layer.texture->setPixels(std::vector<std::uint8_t>(4 * 4 * 4, 255));
    window.addImGuiLayer(&layer);
    const Vec3 white = capture().at({130.0f, 720.0f - 130.0f});
    window.removeImGuiLayer(&layer);
    EXPECT_GT(std::min({white.r, white.g, white.b}), 240.0f) << describe(white);
}

TEST_F(WindowFixture, ScreenshotsNeedADrawnFrameAndAWritablePlace) {
    std::string error;
    EXPECT_FALSE(window.screenshot(shot, error));
    EXPECT_NE(error.find("no drawn frame"), std::string::npos) << error;
    rt.frame(1.0f / 60.0f);
    error.clear();
    const fs::path nowhere = fs::temp_directory_path() / "tt_no_such_dir" / "x" / "shot.png";
    EXPECT_FALSE(window.screenshot(nowhere, error));
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    EXPECT_TRUE(window.screenshot(shot, error)) << error;
    EXPECT_TRUE(fs::exists(shot));
    window.present();
    // The runtime knows the drawable size, which is what cameras and the UI map points with.
    EXPECT_EQ(rt.screenSize(), window.drawableSize());
}

// A paddle between the camera and the ball fades while it covers the ball, and turns solid again
// once the ball has left; a small far ball is drawn no smaller than its least size.
TEST_F(WindowFixture, APaddleOverTheBallTurnsSeeThroughAndAFarBallKeepsItsLeastSize) {
    auto unlit = [](MeshRenderer& r) {
        r.material->unlit = true;
        r.castShadow = false;
        return &r;
    };
    const Vec3 eye = camera->transform().position();
    const Vec3 ballAt{-1.3f, 1.3f, 0.5f};
    MeshRenderer* ball =
        unlit(add("Ball", MeshKind::Sphere, ballAt, Vec3{0.3f}, Color{1, 0, 0, 1}));
    ball->keepVisible = true;
    MeshRenderer* paddle = unlit(
        add("Paddle", MeshKind::Box, eye + (ballAt - eye) * 0.5f, Vec3{0.4f}, Color{1, 1, 1, 1}));
    const Vec2 ballPixel = screen(ballAt);

    // Not asked to: the paddle hides the ball.
    const Vec3 hidden = capture().at(ballPixel);
    EXPECT_GT(std::min({hidden.r, hidden.g, hidden.b}), 240.0f) << describe(hidden);

    paddle->seeThroughOpacity = 0.4f;
    const Vec3 through = capture(10).at(ballPixel);
    EXPECT_GT(through.r, through.g + 60.0f) << "the ball shows through: " << describe(through);
    EXPECT_GT(through.g, 50.0f) << "the paddle is still there: " << describe(through);

    // The ball moves away: the paddle is solid again where the ball was.
    ball->transform().setPosition({1.0f, 1.3f, 0.5f});
    const Vec3 solid = capture(10).at(ballPixel);
    EXPECT_GT(std::min({solid.r, solid.g, solid.b}), 240.0f) << describe(solid);
    ball->object().setActive(false);

    // A 2 cm ball 10 m away is under 2 pixels; with a least size of 12 it is drawn 12 across.
    const Vec3 farAt{0.8f, 1.6f, 6.0f};
    MeshRenderer* small =
        unlit(add("FarBall", MeshKind::Sphere, farAt, Vec3{0.02f}, Color{1, 0, 0, 1}));
    auto redAcross = [&](const Image& img) {
        const Vec2 c = screen(farAt);
        int count = 0;
        for (int dx = -30; dx <= 30; ++dx) {
            const Vec3 p = img.at({c.x + static_cast<float>(dx), c.y});
            if (p.r > p.g + 80.0f && p.r > p.b + 80.0f) ++count;
        }
        return count;
    };
    EXPECT_LE(redAcross(capture()), 3);
    small->minScreenSize = 12.0f;
    const int across = redAcross(capture());
    EXPECT_GE(across, 10);
    EXPECT_LE(across, 14);
}

// A picture that holds still costs no 3D drawing and no swap; anything that moves, a change of the
// UI alone, or a screenshot of a left-out frame still gives the right picture.
TEST_F(WindowFixture, AStillPictureIsKeptAndOnlyChangesAreDrawn) {
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE("render scale " + std::to_string(scale));
        renderer->setRenderScale(scale);
        box->transform().setPosition({0, 0.3f, 0});
        for (int i = 0; i < 3; ++i) {
            rt.frame(1.0f / 60.0f);
            window.present();
        }
        rt.frame(1.0f / 60.0f);
        EXPECT_FALSE(window.needsRedraw());
        EXPECT_EQ(renderer->stats().drawCalls, 0);
        EXPECT_FALSE(renderer->sceneChanged());
        window.present();

        // The box moves: the scene is drawn again.
        box->transform().setPosition({0, 0.3f, 0.2f});
        rt.frame(1.0f / 60.0f);
        EXPECT_TRUE(window.needsRedraw());
        EXPECT_TRUE(renderer->sceneChanged());
        EXPECT_GT(renderer->stats().drawCalls, 0);
        window.present();
        box->transform().setPosition({0, 0.3f, 0});

        // Only the UI changes: a new picture, over the kept scene (the first change may draw the
        // still scene once more, into the target it is kept in).
        for (int i = 0; i < 3; ++i) {
            rt.frame(1.0f / 60.0f);
            window.present();
        }
        ImageLayer layer;
        window.addImGuiLayer(&layer);
        rt.frame(1.0f / 60.0f);
        EXPECT_TRUE(window.needsRedraw());
        window.present();
        layer.texture->setPixels(std::vector<std::uint8_t>(4 * 4 * 4, 255));
        rt.frame(1.0f / 60.0f);
        EXPECT_TRUE(window.needsRedraw());
        EXPECT_EQ(renderer->stats().drawCalls, 0);
        EXPECT_TRUE(renderer->stats().kept);
        window.present();
        window.removeImGuiLayer(&layer);

        // The last of these frames is left out; its screenshot still shows the scene.
        const Image img = capture(4);
        const Vec3 front = img.at(screen({0, 0.3f, -0.6f}));
        EXPECT_GT(front.g, front.r + 30.0f) << describe(front);
        const Vec3 marker = img.at(screen({1.6f, 0.25f, -0.25f}));
        EXPECT_GT(marker.r, marker.g + 60.0f) << describe(marker);
    }
}

// Where a point's shadow falls on the floor (y = 0) under the fixture's light.
Vec3 onFloor(Vec3 p, Vec3 lightDir) { return p + lightDir * (p.y / -lightDir.y); }

// Casters that hold still keep their shadows from frame to frame; only the moving ones are drawn
// into the shadow map each frame, and both shadows show where they belong.
TEST_F(WindowFixture, StillShadowsAreKeptAndMovingOnesDrawnEachFrame) {
    // A slanted light, so the shadows fall on open floor to the right (+x).
    sun->transform().setEulerAngles({45.0f, 90.0f, 0.0f});
    const Vec3 d = sun->direction();
    ASSERT_GT(d.x, 0.5f);
    sphere->transform().setPosition({0, 1.2f, -1.2f});
    int step = 0;
    const auto frames = [&](int n, bool checkSteady) {
        for (int i = 0; i < n; ++i) {
            // The sphere never holds still; the box, the floor and the marker do.
            sphere->transform().setPosition({(++step % 2) * 0.004f, 1.2f, -1.2f});
            rt.frame(1.0f / 60.0f);
            if (checkSteady) {
                EXPECT_FALSE(renderer->stats().staticShadowsDrawn) << "frame " << i;
                EXPECT_EQ(renderer->stats().shadowCasters, 1) << "frame " << i;
            }
            window.present();
        }
    };
    frames(GlRenderer::kStillFrames + 5, false);
    frames(10, true);

    const Image img = capture();
    const auto darker = [&](Vec3 shadowed, Vec3 lit) {
        const Vec3 a = img.at(screen(shadowed)), b = img.at(screen(lit));
        EXPECT_LT(luminance(a), 0.8f * luminance(b)) << describe(a) << " vs " << describe(b);
    };
    // The box's shadow (from the kept map) beside it, the sphere's (drawn this frame) nearer the
    // camera; the same spots mirrored to the left are lit.
    const Vec3 boxShadow = onFloor({0.3f, 0.6f, -0.3f}, d);
    const Vec3 sphereShadow = onFloor({0, 1.2f, -1.2f}, d);
    darker(boxShadow, {-boxShadow.x, 0, boxShadow.z});
    darker(sphereShadow, {-sphereShadow.x, 0, sphereShadow.z});

    // A still caster that moves goes back to being drawn each frame, and the kept shadows are
    // drawn again without it.
    box->transform().setPosition({0, 0.3f, 0.1f});
    rt.frame(1.0f / 60.0f);
    EXPECT_TRUE(renderer->stats().staticShadowsDrawn);
    // The still floor and marker into the kept map, then the box and the sphere over a copy of it.
    EXPECT_EQ(renderer->stats().shadowCasters, 4);
    window.present();
}

TEST_F(WindowFixture, AStillFloorTakesItsShadowsAsGeometryAndReadsNoShadowMap) {
    sun->transform().setEulerAngles({45.0f, 90.0f, 0.0f});  // towards +x, 45 degrees down
    const Vec3 d = sun->direction();
    sphere->transform().setPosition({0, 1.2f, -1.2f});
    MeshRenderer* floor = nullptr;
    for (const auto& ref : RenderWorld::of(rt).renderers())
        if (ref.get() && ref.get()->object().name() == "Floor") floor = ref.get();
    ASSERT_TRUE(floor);
    for (int i = 0; i < GlRenderer::kStillFrames + 2; ++i) {
        rt.frame(1.0f / 60.0f);
        window.present();
    }
    // Still: the floor's shadows come from the plan, not the map.
    EXPECT_TRUE(renderer->shadowsProjectedOn(*floor));
    EXPECT_FALSE(renderer->readsShadowMap(*floor));
    EXPECT_TRUE(renderer->readsShadowMap(*sphere)) << "a curved receiver keeps the map";
    // The floor's face (a plane has one) carries the box's, the marker's and the sphere's
    // shadows: their parallel projections, which do not overlap here.
    const auto& plan = renderer->projectedShadows();
    std::size_t floorFace = plan.faces().size();
    for (std::size_t f = 0; f < plan.faces().size(); ++f)
        if (glm::dot(plan.faces()[f].normal, Vec3{0, 1, 0}) > 0.99f &&
            std::abs(plan.faces()[f].centre.y) < 1e-4f)
            floorFace = f;
    ASSERT_LT(floorFace, plan.faces().size());
    const float slant = -d.x / d.y;  // metres sideways per metre of height
    const float box = 1.2f * 1.2f + 0.6f * slant * 1.2f;
    const float marker = 0.5f * 0.5f + 0.5f * slant * 0.5f;
    const float ball = 3.14159f * 0.3f * 0.3f / -d.y;  // an ellipse, a polygon of it a little less
    EXPECT_NEAR(plan.shadowArea(floorFace), box + marker + ball, 0.03f * (box + marker + ball));

    // With no curved receiver left, the frame draws no shadow map at all.
    sphere->receiveShadow = false;
    rt.frame(1.0f / 60.0f);
    EXPECT_FALSE(renderer->readsShadowMap());
    EXPECT_FALSE(renderer->stats().shadowMapDrawn);
    window.present();
    const Image img = capture();
    const Vec3 boxShadow = onFloor({0.3f, 0.6f, -0.3f}, d);
    const Vec3 shadowed = img.at(screen(boxShadow)),
               lit = img.at(screen({-boxShadow.x, 0, boxShadow.z}));
    EXPECT_LT(luminance(shadowed), 0.8f * luminance(lit))
        << describe(shadowed) << " vs " << describe(lit);
}

TEST(ShadowMapSide, FollowsTheDrawnRowsWhenAskedWithinTheLightsResolution) {
    const struct {
        int light, rows;
        bool fit;
        int side;
    } cases[] = {{1024, 600, false, 1024}, {1024, 600, true, 512},   {1024, 720, true, 512},
                 {1024, 360, true, 512},   {1024, 1080, true, 1024}, {1024, 2160, true, 1024},
                 {4096, 2160, true, 2048}, {256, 720, true, 256},    {100, 720, false, 256},
                 {9000, 720, false, 4096}};
    for (const auto& c : cases)
        EXPECT_EQ(GlRenderer::shadowMapSide(c.light, c.rows, c.fit), c.side)
            << c.light << " " << c.rows << " " << c.fit;
}

TEST(SoftwareRenderer, IsToldByTheDriversName) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Software Rasterizer", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(isSoftwareRenderer(c.name), c.software) << c.name;
}

// Tests run on the software renderer, where the scene's textures get no smaller levels.
TEST_F(WindowFixture, OnASoftwareRendererTexturesAreSampledAtFullSizeOnly) {
    ASSERT_TRUE(window.softwareRenderer());
    EXPECT_FALSE(window.textures().mipmaps());
}

TEST(SoftwareRasterThreads, FollowTheWindowAndTheUsableCoresUpToFourAndYieldToThePlayersSetting) {
    const struct {
        int cores;
        long pixels;
        int threads;
    } cases[] = {{0, 1280 * 720, 1},   {1, 1280 * 720, 1}, {2, 1280 * 720, 2},
                 {3, 1280 * 720, 3},   {4, 1280 * 720, 4}, {15, 1280 * 720, 4},
                 {64, 1920 * 1080, 4}, {15, 800 * 600, 1}, {2, 640 * 360, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(softwareRasterThreads(c.cores, c.pixels), c.threads)
            << c.cores << " cores, " << c.pixels << " pixels";

    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string saved = before ? before : "";
    setenv("LP_NUM_THREADS", "7", 1);
    limitSoftwareRasterThreads(1280 * 720);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "7");
    unsetenv("LP_NUM_THREADS");
    limitSoftwareRasterThreads(1280 * 720);
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    const int set = std::atoi(std::getenv("LP_NUM_THREADS"));
    EXPECT_GE(set, 1);
    EXPECT_LE(set, 4);
    if (before)
        setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}
