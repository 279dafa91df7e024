// A steady frame of the window allocates nothing in our code: the runtime's frame, the renderer's
// gathering, shadow passes and draws, the window's UI hashing and the swap, while things move and
// the UI changes every frame. Counted with the shared operator new counter, so the GL driver's own
// C allocations are not in it; a binary of its own, as the counter replaces operator new.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>

#include "platform/core/runtime.h"
#include "platform/input/input_stage.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_world.h"
#include "platform/render/window.h"
#include "support/alloc_counter.h"

using namespace engine;

namespace {

// Text that changes every frame, as a score or a timer does.
struct CounterLayer final : ImGuiLayer {
    int frame = 0;
    void drawImGui(Runtime&, Vec2) override {
        char text[32];
        std::snprintf(text, sizeof text, "frame %d", ++frame);
        ImGui::GetForegroundDrawList()->AddText(ImVec2(40, 40), IM_COL32_WHITE, text);
    }
};

MeshRenderer& add(Runtime& rt, const char* name, MeshKind mesh, Vec3 position, Vec3 size,
                  const MaterialRef& material) {
    auto& o = rt.createObject(name);
    o.transform().setPosition(position);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.size = size;
    r.material = material;
    return r;
}

}  // namespace

TEST(WindowFrame, ASteadyFrameAllocatesNothing) {
    Window window;
    std::string error;
    ASSERT_TRUE(
        window.open({.title = "alloc test", .width = 640, .height = 360, .vsync = false}, error))
        << error;
    GlRenderer renderer(window.textures());
    ASSERT_TRUE(renderer.init(error)) << error;
    Runtime rt({1, false});
    rt.setTargetFrameRate(0);
    auto& input = rt.setService(std::make_shared<Input>());
    InputStage inputStage(input);
    rt.addStage(&inputStage);
    window.attach(rt, inputStage, &renderer);
    CounterLayer layer;
    window.addImGuiLayer(&layer);

    auto& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0.0f, 2.0f, -3.5f});
    cam.transform().setRotation(
        glm::quatLookAtLH(glm::normalize(Vec3{0.0f, 0.6f, 0.0f} - Vec3{0.0f, 2.0f, -3.5f}), kUp));
    cam.addComponent<Camera>();
    auto& sun = rt.createObject("Sun");
    sun.transform().setEulerAngles({50.0f, 30.0f, 0.0f});
    sun.addComponent<Light>();
    auto matte = std::make_shared<Material>();
    matte->smoothness = 0.0f;
    auto glossy = std::make_shared<Material>();
    glossy->smoothness = 0.6f;
    auto glass = std::make_shared<Material>();
    glass->color = Color{0.8f, 0.9f, 1.0f, 0.4f};
    add(rt, "Floor", MeshKind::Plane, {0, 0, 0}, {12, 1, 12}, matte).castShadow = false;
    add(rt, "Table", MeshKind::Box, {0, 0.7f, 0}, {1.5f, 0.05f, 2.7f}, glossy);
    auto& paddle =
        add(rt, "Paddle", MeshKind::HandledDisc, {0.4f, 1.0f, -1.4f}, Vec3{0.16f}, glossy);
    auto& ball = add(rt, "Ball", MeshKind::Sphere, {0, 1.0f, 0}, Vec3{0.04f}, glossy);
    ball.castShadow = false;
    ball.minScreenSize = 8.0f;
    ball.object().addComponent<BlobShadow>();
    add(rt, "Pane", MeshKind::Quad, {0, 1.2f, 1.5f}, Vec3{0.6f}, glass);

    // Moves the ball and the paddle, so every frame draws the scene and the moving shadows.
    int step = 0;
    const auto frame = [&] {
        const float t = static_cast<float>(++step) * 0.05f;
        ball.transform().setPosition(
            {0.3f * std::sin(t), 1.0f + 0.2f * std::cos(t), 0.5f * std::sin(0.7f * t)});
        paddle.transform().setEulerAngles({0.0f, 10.0f * std::sin(t), 0.0f});
        rt.frame(1.0f / 60.0f);
        window.present();
    };
    // Warm-up: lists grow, shaders compile, the still casters' shadows are kept.
    for (int i = 0; i < GlRenderer::kStillFrames + 30; ++i) frame();

    const long before = testing_support::allocationCount();
    int drawn = 0;
    for (int i = 0; i < 120; ++i) {
        frame();
        if (renderer.sceneChanged()) ++drawn;
    }
    EXPECT_EQ(testing_support::allocationCount() - before, 0);
    EXPECT_EQ(drawn, 120);
    window.removeImGuiLayer(&layer);
    window.detach(rt, inputStage);
}
