#include "platform/render/render_world.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"

using namespace engine;

namespace {

struct WorldFixture : ::testing::Test {
    Runtime rt;
    MeshRenderer& add(const char* name, MeshKind mesh, Vec3 position, Vec3 size) {
        auto& o = rt.createObject(name);
        o.transform().setPosition(position);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        r.size = size;
        return r;
    }
};

}  // namespace

TEST_F(WorldFixture, SurfaceBelowIsTheHighestReceivingTopUnderThePoint) {
    add("Floor", MeshKind::Plane, {0, 0, 0}, {20, 1, 20});
    auto& table = add("Table", MeshKind::Box, {0, 0.745f, 0}, {1.525f, 0.03f, 2.74f});
    auto& ball = add("Ball", MeshKind::Sphere, {0, 1.2f, 0}, Vec3{0.04f});
    add("Lamp", MeshKind::Box, {0, 3.0f, 0}, Vec3{0.5f});  // above: never a surface below
    auto& world = RenderWorld::of(rt);
    struct {
        Vec3 point;
        std::optional<float> surface;
    } cases[] = {
        {{0.2f, 1.2f, 0.5f}, 0.76f},  // over the table
        {{1.5f, 1.2f, 0.0f}, 0.0f},   // beside it: the floor
        {{0.0f, 0.5f, 0.0f}, 0.0f},   // under the table top
        {{30.0f, 1.0f, 0.0f}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto s = world.surfaceBelow(c.point, &ball);
        ASSERT_EQ(s.has_value(), c.surface.has_value()) << c.point.x;
        if (s) {
            EXPECT_NEAR(*s, *c.surface, 1e-4f);
        }
    }
    // Renderers that do not receive shadows, or are switched off, are not surfaces.
    table.receiveShadow = false;
    EXPECT_NEAR(*world.surfaceBelow({0.2f, 1.2f, 0.5f}, &ball), 0.0f, 1e-6f);
    table.receiveShadow = true;
    table.object().setActive(false);
    EXPECT_NEAR(*world.surfaceBelow({0.2f, 1.2f, 0.5f}, &ball), 0.0f, 1e-6f);
}

TEST_F(WorldFixture, WorldBoundsFollowRotationScaleAndSize) {
    auto& r = add("Paddle", MeshKind::Box, {1, 2, 3}, {2, 1, 1});
    r.transform().setLocalScale({1, 3, 1});
    r.transform().setEulerAngles({0, 90, 0});  // the box's x now runs along z
    const Bounds b = r.worldBounds();
    EXPECT_NEAR(b.min.x, 0.5f, 1e-5f);
    EXPECT_NEAR(b.max.x, 1.5f, 1e-5f);
    EXPECT_NEAR(b.min.y, 0.5f, 1e-5f);
    EXPECT_NEAR(b.max.y, 3.5f, 1e-5f);
    EXPECT_NEAR(b.min.z, 2.0f, 1e-5f);
    EXPECT_NEAR(b.max.z, 4.0f, 1e-5f);
}

TEST_F(WorldFixture, DestroyedComponentsLeaveTheWorldAndTheFirstActiveLightLights) {
    auto& keep = add("Keep", MeshKind::Box, {}, Vec3{1});
    add("Gone", MeshKind::Box, {}, Vec3{1}).object().destroy();
    auto& dark = rt.createObject("Dark").addComponent<Light>();
    auto& sun = rt.createObject("Sun").addComponent<Light>();
    dark.setEnabled(false);
    auto& world = RenderWorld::of(rt);
    EXPECT_EQ(world.light(), &sun);
    rt.frame(1.0f / 60.0f);  // removes the destroyed object
    world.compact();
    ASSERT_EQ(world.renderers().size(), 1u);
    EXPECT_EQ(world.renderers()[0].get(), &keep);
    // Lights shine along their forward axis.
    sun.transform().setEulerAngles({90, 0, 0});
    EXPECT_NEAR(sun.direction().y, -1.0f, 1e-5f);
}

// Headless nothing draws, so nothing calls compact(): scene after scene must not pile up handles
// (each keeps its gone component's memory).
TEST_F(WorldFixture, HandlesOfGoneComponentsDoNotPileUpWithoutARenderer) {
    add("Floor", MeshKind::Plane, {}, Vec3{1});
    auto& world = RenderWorld::of(rt);
    for (int round = 0; round < 500; ++round) {
        for (int i = 0; i < 4; ++i) {
            auto& o = rt.createObject("Ball");
            o.addComponent<MeshRenderer>();
            o.addComponent<BlobShadow>();
            o.destroy();
        }
        rt.frame(1.0f / 60.0f);
    }
    EXPECT_LE(world.renderers().size(), 16u);
    EXPECT_LE(world.blobs().size(), 16u);
}
