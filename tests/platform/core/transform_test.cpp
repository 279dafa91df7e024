/*
 * Builds small parent and child hierarchies and checks that world and local values agree after
 * moves, turns, scaling and reparenting. Positions written in world space are read back in local
 * space and the other way round, which exercises the conversion in both directions. The remaining
 * tests cover Euler conversion, change notification and the clamped lerp on their own.
 */
#include <gtest/gtest.h>

#include "platform/core/runtime.h"

using namespace engine;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Transform, WorldValuesGoThroughTheParentChain) {
    Runtime rt;
    auto& parent = rt.createObject("p");
    auto& child = rt.createObject("c", &parent);
    parent.transform().setPosition({1, 2, 3});
    parent.transform().setEulerAngles({0, 90, 0});
    child.transform().setLocalPosition({0, 0, 1});
    // Yaw 90 turns +z toward +x.
    expectNear(child.transform().position(), {2, 2, 3});
    expectNear(child.transform().forward(), {1, 0, 0});
    expectNear(child.transform().right(), {0, 0, -1});
    expectNear(child.transform().up(), {0, 1, 0});

    // The parent sits at (1, 2, 3), so the world offset is (0, 3, 0), and a turn about y leaves
    // that offset alone.
    child.transform().setPosition({1, 5, 3});
    expectNear(child.transform().localPosition(), {0, 3, 0});
    // Scaling the parent keeps the child's local position and stretches its effect: 2 + 2 * 3 = 8
    // on y.
    parent.transform().setLocalScale({2, 2, 2});
    expectNear(child.transform().position(), {1, 8, 3});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalValues) {
    Runtime rt;
    auto& parent = rt.createObject("p");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 0, 90});
    auto& a = rt.createObject("a");
    a.transform().setPosition({1, 1, 1});
    // With true the world position survives and the local values change; with false, below, the
    // local values survive and the object moves with its new parent.
    a.transform().setParent(&parent.transform(), true);
    expectNear(a.transform().position(), {1, 1, 1});
    auto& b = rt.createObject("b");
    b.transform().setPosition({1, 1, 1});
    b.transform().setParent(&parent.transform(), false);
    expectNear(b.transform().localPosition(), {1, 1, 1});
    EXPECT_EQ(parent.transform().childCount(), 2u);
    // Siblings are numbered from 0 in the order they were attached, so b comes after a.
    EXPECT_EQ(b.transform().siblingIndex(), 1u);
}

TEST(Transform, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 0, 300}, {350, 180, 5}};
    for (Vec3 e : cases) {
        const Quat q = quatFromEuler(e);
        const Vec3 back = eulerFromQuat(q);
        // Compare rotations, not numbers: several angle triples describe one rotation.
        const Quat q2 = quatFromEuler(back);
        // q and -q are the same rotation, so the dot product may be 1 or -1 and its sign is
        // dropped.
        EXPECT_NEAR(std::abs(glm::dot(q, q2)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
        // Angles come back in the half-open range from 0 to 360, so a small negative turn reads as
        // one just under 360.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // The plain cases come back as written.
    const Vec3 back = eulerFromQuat(quatFromEuler({10, 20, 30}));
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 20, 1e-3);
    EXPECT_NEAR(back.z, 30, 1e-3);
}

TEST(Transform, ObserverHearsOwnAndAncestorChanges) {
    struct Counter : TransformObserver {
        int n = 0;
        void transformChanged(Transform&) override { ++n; }
    } counter;
    // counter is declared before the runtime and so outlives it, which keeps the observer pointer
    // valid through teardown.
    Runtime rt;
    auto& parent = rt.createObject("p");
    auto& child = rt.createObject("c", &parent);
    child.transform().setObserver(&counter);
    child.transform().setPosition({0, 1, 0});
    parent.transform().setPosition({0, 2, 0});
    parent.transform().setEulerAngles({0, 10, 0});
    // One notice for the child's own move and one for each of the two parent changes.
    EXPECT_EQ(counter.n, 3);
}

TEST(Lerp, ClampsT) {
    // Unclamped, the calls with 4 and -1 would give 40 and -10.
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 4.0f), 10.0f);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
}
