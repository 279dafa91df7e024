#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"

using namespace engine;

namespace {

struct CameraFixture : ::testing::Test {
    Runtime rt;
    Camera* camera = nullptr;
    void SetUp() override {
        registerRenderComponents();
        camera = &rt.createObject("Camera").addComponent<Camera>();
        rt.setScreenSize({1280.0f, 720.0f});
    }
    // Normalised device coordinates of a world point through the renderer's matrices.
    Vec3 ndc(Vec3 world) const {
        const Vec2 size = rt.screenSize();
        const Vec4 clip = cameraViewProjection(*camera, size.x / size.y) * Vec4(world, 1.0f);
        return Vec3(clip) / clip.w;
    }
};

}  // namespace

TEST_F(CameraFixture, LeftHandedProjectionPutsPlusXOnTheRightAndPlusYUp) {
    // Looking along +z from the origin.
    EXPECT_GT(ndc({1, 0, 5}).x, 0.1f);
    EXPECT_LT(ndc({-1, 0, 5}).x, -0.1f);
    EXPECT_GT(ndc({0, 1, 5}).y, 0.1f);
    EXPECT_NEAR(ndc({0, 0, 5}).x, 0.0f, 1e-6f);
    // Depth grows with distance and stays inside the clip range between the planes.
    const float nearer = ndc({0, 0, 2}).z, farther = ndc({0, 0, 20}).z;
    EXPECT_LT(nearer, farther);
    EXPECT_GT(nearer, -1.0f);
    EXPECT_LT(farther, 1.0f);
    // Turned to look along +x (yaw 90), the world's -z lies on the right.
    camera->transform().setEulerAngles({0, 90, 0});
    EXPECT_GT(ndc({5, 0, -1}).x, 0.1f);
}

// Drawing and picking agree on a plain camera, and on one whose view widens on a narrow window.
struct ViewShape {
    Vec2 screen;
    float minHorizontal;
};

class CameraShapes : public CameraFixture, public ::testing::WithParamInterface<ViewShape> {};

TEST_P(CameraShapes, DrawingAndPickingAgreeOnWhereAPointIs) {
    const Vec2 size = GetParam().screen;
    rt.setScreenSize(size);
    camera->minHorizontalFieldOfView = GetParam().minHorizontal;
    camera->transform().setPosition({0.3f, 1.6f, -2.5f});
    camera->transform().setEulerAngles({25, 10, 0});
    camera->fieldOfView = 50.0f;
    const Vec3 points[] = {{0, 0.8f, 0}, {0.7f, 0.76f, 1.2f}, {-0.6f, 1.2f, -0.5f}};
    for (const Vec3& p : points) {
        const Vec3 d = ndc(p);
        const Vec2 pixel{(d.x + 1) * 0.5f * size.x, (d.y + 1) * 0.5f * size.y};
        // The screen point the renderer draws it at is where the camera says it appears...
        const Vec3 screen = camera->worldToScreenPoint(p);
        EXPECT_NEAR(screen.x, pixel.x, 0.05f);
        EXPECT_NEAR(screen.y, pixel.y, 0.05f);
        // ... and the pick ray through that pixel passes through the point.
        const Ray ray = camera->screenPointToRay(pixel);
        const Vec3 toPoint = p - ray.origin;
        EXPECT_LT(glm::length(toPoint - ray.direction * glm::dot(toPoint, ray.direction)), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraShapes,
                         ::testing::Values(ViewShape{{1280, 720}, 0}, ViewShape{{1024, 768}, 0},
                                           ViewShape{{1024, 768}, 80}, ViewShape{{720, 1280}, 80}));

// The least horizontal view: the view shows at least `minHorizontalFieldOfView` sideways and at
// least `fieldOfView` up and down, and no more than it must (one of the two is exact).
TEST_F(CameraFixture, TheViewWidensOnlyAsMuchAsANarrowWindowNeeds) {
    camera->fieldOfView = 44.0f;
    const float half = glm::radians(70.0f) * 0.5f;
    const Vec3 sideEdge{std::sin(half), 0.0f, std::cos(half)};  // 35 degrees to the right
    const Vec3 topEdge{0.0f, std::sin(glm::radians(22.0f)), std::cos(glm::radians(22.0f))};
    struct Case {
        Vec2 screen;
        float minHorizontal;
        bool widened;
    };
    const Case cases[] = {
        {{1024, 768}, 70.0f, true},   // 4:3 would show only 57 degrees sideways
        {{720, 1280}, 70.0f, true},   // upright phone
        {{1280, 720}, 70.0f, false},  // 16:9 shows 71: more than asked
        {{2560, 1080}, 70.0f, false}, {{1024, 768}, 0.0f, false},  // off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)) +
                     " asking " + std::to_string(c.minHorizontal));
        rt.setScreenSize(c.screen);
        camera->minHorizontalFieldOfView = c.minHorizontal;
        const float side = ndc(sideEdge * 10.0f).x, top = ndc(topEdge * 10.0f).y;
        EXPECT_LE(top, 1.0f + 1e-4f);
        if (c.minHorizontal > 0.0f) {
            EXPECT_LE(side, 1.0f + 2e-3f);
        }
        if (c.widened) {
            EXPECT_NEAR(side, 1.0f, 1e-4f);
            EXPECT_LT(top, 0.95f);
        } else {
            EXPECT_NEAR(top, 1.0f, 1e-4f);
        }
        // Picking sees the same view: the ray through the middle of the top edge.
        const Ray ray = camera->screenPointToRay({c.screen.x * 0.5f, c.screen.y});
        EXPECT_NEAR(ray.direction.y / ray.direction.z, topEdge.y / topEdge.z / top, 1e-4f);
    }
}
