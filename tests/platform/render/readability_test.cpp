// The least on-screen size and the see-through fade, checked against the camera's own mapping of
// world points to pixels.
#include "platform/render/readability.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"

using namespace engine;

namespace {

struct ReadabilityFixture : ::testing::Test {
    Runtime rt;
    Camera* camera = nullptr;
    void SetUp() override {
        registerRenderComponents();
        auto& o = rt.createObject("Camera");
        o.transform().setPosition({0.0f, 5.5f, -9.5f});
        o.transform().setEulerAngles({24.0f, 0.0f, 0.0f});
        camera = &o.addComponent<Camera>();
        camera->fieldOfView = 44.0f;
        camera->minHorizontalFieldOfView = 71.4f;
    }
    Vec3 forward() const { return camera->transform().rotation() * kForward; }
    Vec3 up() const { return camera->transform().rotation() * kUp; }
    float depthOf(Vec3 p) const { return glm::dot(p - camera->transform().position(), forward()); }
    // Pixels between the top and bottom of a ball `diameter` wide at `centre`, as the camera
    // maps them.
    float pixelsAcross(Vec3 centre, float diameter) const {
        const Vec3 a = camera->worldToScreenPoint(centre + up() * (diameter * 0.5f));
        const Vec3 b = camera->worldToScreenPoint(centre - up() * (diameter * 0.5f));
        return glm::length(Vec2(a) - Vec2(b));
    }
};

TEST_F(ReadabilityFixture, ASmallFarBallGrowsToTheLeastSizeAndANearOneKeepsItsOwn) {
    struct Case {
        Vec2 screen;
        Vec3 ball;
        bool grows;
    };
    const Case cases[] = {
        {{1280, 720}, {0, 1.5f, 4.4f}, true},      // at the far paddle
        {{640, 360}, {0, 1.5f, 0.0f}, true},       // over the net, small window
        {{1024, 768}, {-1.5f, 1.5f, 3.0f}, true},  // far and to the side, 4:3
        {{1280, 720}, {0, 1.5f, -4.0f}, false},    // at the player's paddle
        {{2560, 1440}, {0, 1.5f, 4.4f}, false},    // a big window shows it big enough
    };
    constexpr float kDiameter = 0.1f, kLeast = 8.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.y)) + " px high, ball at z " +
                     std::to_string(c.ball.z));
        rt.setScreenSize(c.screen);
        const float aspect = c.screen.x / c.screen.y;
        const float scale = minSizeScale(kDiameter, depthOf(c.ball),
                                         camera->verticalFieldOfView(aspect), c.screen.y, kLeast);
        const float before = pixelsAcross(c.ball, kDiameter);
        const float after = pixelsAcross(c.ball, kDiameter * scale);
        if (c.grows) {
            EXPECT_LT(before, kLeast);
            EXPECT_NEAR(after, kLeast, 0.25f);  // measured on the screen's up axis, not the ray
        } else {
            EXPECT_GE(before, kLeast);
            EXPECT_EQ(scale, 1.0f);
        }
    }
}

TEST(Readability, MeaninglessSizesLeaveTheScaleAlone) {
    const float cases[][5] = {
        // diameter, depth, fov, screen height, least pixels
        {0.1f, 10.0f, 44.0f, 720.0f, 0.0f},  // off
        {0.1f, 0.0f, 44.0f, 720.0f, 8.0f},   // at the camera
        {0.1f, -3.0f, 44.0f, 720.0f, 8.0f},  // behind it
        {0.0f, 10.0f, 44.0f, 720.0f, 8.0f},  // nothing to grow
        {0.1f, 10.0f, 44.0f, 0.0f, 8.0f},    // no screen yet
        {0.1f, 10.0f, 0.0f, 720.0f, 8.0f},   // no view
        {0.1f, NAN, 44.0f, 720.0f, 8.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(minSizeScale(c[0], c[1], c[2], c[3], c[4]), 1.0f);
}

TEST(Readability, ABallKeepsOneDiameterHoweverItTurnsAndGrowsAboutItsCentre) {
    const Mat4 model = glm::translate(Mat4(1.0f), {1, 2, 3}) *
                       glm::mat4_cast(glm::quat(glm::radians(Vec3{30, 45, 10}))) *
                       glm::scale(Mat4(1.0f), Vec3(0.1f));
    EXPECT_NEAR(drawnDiameter(MeshKind::Sphere, model), 0.1f, 1e-5f);
    const Mat4 grown = scaledAboutCentre(MeshKind::Sphere, model, 2.0f);
    EXPECT_NEAR(drawnDiameter(MeshKind::Sphere, grown), 0.2f, 1e-5f);
    EXPECT_NEAR(glm::length(Vec3(grown[3]) - Vec3{1, 2, 3}), 0.0f, 1e-5f);
    // The paddle's bounds are not centred on its origin (the handle hangs below): it grows
    // about the middle of its bounds, which stays where it was.
    const MeshData& paddle = builtinMesh(MeshKind::HandledDisc);
    const Vec4 middle((paddle.boundsMin + paddle.boundsMax) * 0.5f, 1.0f);
    const Mat4 big = scaledAboutCentre(MeshKind::HandledDisc, model, 3.0f);
    EXPECT_LT(glm::length(Vec3(big * middle) - Vec3(model * middle)), 1e-5f);
}

TEST_F(ReadabilityFixture, ScreenRectsBoundWhatTheCameraSeesAndCoverAllWhenBehindIt) {
    rt.setScreenSize({1280, 720});
    const Mat4 viewProj = cameraViewProjection(*camera, 1280.0f / 720.0f);
    const Vec3 pos = camera->transform().position();
    const Bounds paddle{{-0.3f, 1.2f, -4.45f}, {0.3f, 1.8f, -4.35f}};
    const ScreenRect r = screenRectOf(paddle, viewProj, pos, forward(), {1280, 720});
    for (const Vec3 p : {paddle.min, paddle.max, paddle.centre()}) {
        const Vec3 s = camera->worldToScreenPoint(p);
        EXPECT_GE(s.x, r.min.x - 0.01f);
        EXPECT_LE(s.x, r.max.x + 0.01f);
        EXPECT_GE(s.y, r.min.y - 0.01f);
        EXPECT_LE(s.y, r.max.y + 0.01f);
        EXPECT_GE(s.z, r.nearDepth - 1e-4f);
        EXPECT_LE(s.z, r.farDepth + 1e-4f);
    }
    EXPECT_GT(r.max.x - r.min.x, 20.0f);
    // A box the camera stands inside covers every other rectangle.
    const Bounds around{pos - 1.0f, pos + 1.0f};
    const ScreenRect all = screenRectOf(around, viewProj, pos, forward(), {1280, 720});
    EXPECT_TRUE(all.overlaps(r, 0.0f));
    EXPECT_TRUE(all.overlaps(ScreenRect{{5000, 5000}, {5001, 5001}}, 0.0f));
    // Overlap with a margin: rectangles 10 pixels apart meet once the margin reaches 10.
    const ScreenRect a{{0, 0}, {10, 10}}, b{{20, 0}, {30, 10}};
    EXPECT_FALSE(a.overlaps(b, 9.0f));
    EXPECT_TRUE(a.overlaps(b, 10.0f));
    EXPECT_TRUE(b.overlaps(a, 10.0f));
}

TEST(Readability, TheSeeThroughFadeEasesBothWaysAndStaysInRange) {
    float amount = 0.0f;
    for (int i = 0; i < 3; ++i) amount = stepSeeThrough(amount, true, 0.02f, 0.1f);
    EXPECT_NEAR(amount, 0.6f, 1e-5f);
    EXPECT_NEAR(seeThroughAlpha(0.4f, amount), 0.64f, 1e-5f);
    for (int i = 0; i < 10; ++i) amount = stepSeeThrough(amount, true, 0.02f, 0.1f);
    EXPECT_EQ(amount, 1.0f);
    EXPECT_FLOAT_EQ(seeThroughAlpha(0.4f, amount), 0.4f);
    amount = stepSeeThrough(amount, false, 0.05f, 0.1f);
    EXPECT_NEAR(amount, 0.5f, 1e-5f);
    amount = stepSeeThrough(amount, false, 1.0f, 0.1f);
    EXPECT_EQ(amount, 0.0f);
    EXPECT_EQ(seeThroughAlpha(0.4f, amount), 1.0f);
    // A paused frame keeps the fade; no fade time means at once; a bad frame time moves nothing.
    EXPECT_EQ(stepSeeThrough(0.3f, true, 0.0f, 0.1f), 0.3f);
    EXPECT_EQ(stepSeeThrough(0.3f, true, 0.01f, 0.0f), 1.0f);
    EXPECT_EQ(stepSeeThrough(0.3f, false, -1.0f, 0.1f), 0.3f);
}

}  // namespace
