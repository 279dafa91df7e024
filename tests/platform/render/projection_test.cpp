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
        const Vec4 clip = cameraViewProjection(*camera, 1280.0f / 720.0f) * Vec4(world, 1.0f);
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

TEST_F(CameraFixture, DrawingAndPickingAgreeOnWhereAPointIs) {
    camera->transform().setPosition({0.3f, 1.6f, -2.5f});
    camera->transform().setEulerAngles({25, 10, 0});
    camera->fieldOfView = 50.0f;
    const Vec3 points[] = {{0, 0.8f, 0}, {0.7f, 0.76f, 1.2f}, {-0.6f, 1.2f, -0.5f}};
    for (const Vec3& p : points) {
        const Vec3 d = ndc(p);
        const Vec2 pixel{(d.x + 1) * 0.5f * 1280.0f, (d.y + 1) * 0.5f * 720.0f};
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
