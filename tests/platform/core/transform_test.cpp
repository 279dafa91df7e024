#include <gtest/gtest.h>

#include <functional>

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

namespace {
// The world matrix as the chain gives it, with nothing kept: what every kept value must equal.
Mat4 chainMatrix(const Transform& t) {
    const Mat4 local = glm::translate(Mat4(1.0f), t.localPosition()) *
                       glm::mat4_cast(t.localRotation()) * glm::scale(Mat4(1.0f), t.localScale());
    return t.parent() ? chainMatrix(*t.parent()) * local : local;
}
Quat chainRotation(const Transform& t) {
    return t.parent() ? chainRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vec3 chainScale(const Transform& t) {
    return t.parent() ? chainScale(*t.parent()) * t.localScale() : t.localScale();
}
}  // namespace

// World values are kept between reads; every change above must drop them, to the same bits the
// chain gives (matches replay exactly only so).
TEST(Transform, KeptWorldValuesFollowEveryChangeAbove) {
    Runtime rt;
    auto& root = rt.createObject("root");
    auto& other = rt.createObject("other");
    auto& mid = rt.createObject("mid", &root);
    auto& leaf = rt.createObject("leaf", &mid);
    other.transform().setPosition({-3, 1, 2});
    other.transform().setEulerAngles({10, 0, 40});
    mid.transform().setLocalPosition({0.3f, 0.7f, -1.1f});
    mid.transform().setLocalEulerAngles({5, 33, 0});
    leaf.transform().setLocalPosition({0.1f, 0.2f, 0.9f});
    leaf.transform().setLocalScale({1.5f, 0.5f, 2.0f});
    Transform& t = leaf.transform();
    const std::function<void()> changes[] = {
        [&] {
            root.transform().setLocalPosition({1, 2, 3});
        },
        [&] {
            root.transform().setLocalEulerAngles({0, 71, 12});
        },
        [&] {
            root.transform().setLocalScale({2, 3, 0.5f});
        },
        [&] {
            root.transform().setPosition({-4, 0.5f, 7});
        },
        [&] {
            root.transform().setEulerAngles({30, 200, 0});
        },
        [&] {
            root.transform().setPositionAndRotation({1, 1, 1}, quatFromEuler({0, 15, 0}));
        },
        [&] {
            mid.transform().setRotation(quatFromEuler({80, 0, 3}));
        },
        [&] { mid.transform().setParent(&other.transform(), true); },
        [&] {
            other.transform().translate({0, 0.25f, 0});
        },
        [&] { mid.transform().setParent(&root.transform(), false); },
        [&] {
            other.transform().setLocalScale({9, 9, 9});
        },  // no longer above
        [&] { t.setParent(nullptr, true); },
    };
    // Each value is kept on its own: read one kind, change something above, check them all.
    const std::function<void()> reads[] = {
        [&] { (void)t.position(); },
        [&] { (void)t.rotation(); },
        [&] { (void)t.lossyScale(); },
        [&] {
            (void)t.inverseTransformPoint({1, 2, 3});
        },
        [&] { (void)t.localToWorld(), (void)t.rotation(), (void)t.lossyScale(); },
    };
    for (std::size_t r = 0; r < std::size(reads); ++r)
        for (std::size_t i = 0; i < std::size(changes); ++i) {
            reads[r]();
            changes[i]();
            SCOPED_TRACE("read " + std::to_string(r) + ", change " + std::to_string(i));
            EXPECT_EQ(t.localToWorld(), chainMatrix(t));
            EXPECT_EQ(t.position(),
                      t.parent() ? Vec3(chainMatrix(*t.parent()) * Vec4(t.localPosition(), 1))
                                 : t.localPosition());
            EXPECT_EQ(t.rotation(), chainRotation(t));
            EXPECT_EQ(t.lossyScale(), chainScale(t));
            EXPECT_EQ(t.inverseTransformPoint({1, 2, 3}),
                      Vec3(glm::inverse(chainMatrix(t)) * Vec4(1, 2, 3, 1)));
        }
}

TEST(Transform, ObserversFollowTheirSubtreeWhenItMoves) {
    Runtime rt;
    auto& a = rt.createObject("a");
    auto& b = rt.createObject("b");
    auto& mid = rt.createObject("mid", &a);
    auto& leaf = rt.createObject("leaf", &mid);
    // Reading a transform below the one that changed gives its new place already.
    struct Reader : TransformObserver {
        Transform* below = nullptr;
        int n = 0;
        Vec3 seen{0.0f};
        void transformChanged(Transform&) override {
            ++n;
            if (below) seen = below->position();
        }
    } midWatch, leafWatch;
    leaf.transform().setLocalPosition({0, 0, 1});
    midWatch.below = &leaf.transform();
    mid.transform().setObserver(&midWatch);
    leaf.transform().setObserver(&leafWatch);
    (void)leaf.transform().position();
    a.transform().setPosition({5, 0, 0});
    EXPECT_EQ(midWatch.n, 1);
    EXPECT_EQ(leafWatch.n, 1);
    expectNear(midWatch.seen, {5, 0, 1});

    mid.transform().setParent(&b.transform(), false);  // both hear the move itself
    EXPECT_EQ(leafWatch.n, 2);
    a.transform().setPosition({6, 0, 0});
    EXPECT_EQ(leafWatch.n, 2);  // no longer above
    b.transform().setPosition({0, 2, 0});
    EXPECT_EQ(leafWatch.n, 3);
    EXPECT_EQ(midWatch.n, 3);
    expectNear(midWatch.seen, {0, 2, 1});

    mid.transform().setObserver(nullptr);
    b.transform().setPosition({0, 3, 0});
    EXPECT_EQ(midWatch.n, 3);
    EXPECT_EQ(leafWatch.n, 4);
    leaf.transform().setObserver(nullptr);
    b.transform().setPosition({0, 4, 0});
    EXPECT_EQ(leafWatch.n, 4);
    leaf.transform().setObserver(&leafWatch);
    b.transform().setPosition({0, 5, 0});
    EXPECT_EQ(leafWatch.n, 5);
}

TEST(Lerp, ClampsT) {
    // Unclamped, the calls with 4 and -1 would give 40 and -10.
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 4.0f), 10.0f);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
}
