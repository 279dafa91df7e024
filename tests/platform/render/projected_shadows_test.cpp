#include "platform/render/projected_shadows.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The world points of a unit mesh placed by `model`.
std::vector<Vec3> pointsOf(MeshKind kind, const Mat4& model, std::size_t subMesh = 0) {
    std::vector<Vec3> out;
    for (const Vec3 p : meshPoints(kind, subMesh)) out.push_back(Vec3(model * Vec4(p, 1.0f)));
    return out;
}

Mat4 place(Vec3 position, Vec3 size) {
    return glm::scale(glm::translate(Mat4(1.0f), position), size);
}

float area(const std::vector<Vec3>& polygon) {
    Vec3 sum{0.0f};
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
        sum += glm::cross(polygon[i] - polygon[0], polygon[i + 1] - polygon[0]);
    return 0.5f * glm::length(sum);
}

// A 10 x 10 floor at y = 0, facing up.
const std::array<Vec3, 4> kFloor = {Vec3{-5, 0, -5}, Vec3{5, 0, -5}, Vec3{5, 0, 5}, Vec3{-5, 0, 5}};
const Vec3 kUpNormal{0, 1, 0};

}  // namespace

TEST(ProjectedShadows, FlatFacesAreTheBoxsSixAndThePlanesOne) {
    EXPECT_EQ(flatFaces(MeshKind::Box).size(), 6u);
    EXPECT_EQ(flatFaces(MeshKind::Plane).size(), 1u);
    EXPECT_TRUE(flatFaces(MeshKind::Sphere).empty());
    EXPECT_TRUE(flatFaces(MeshKind::HandledDisc).empty());
    EXPECT_EQ(meshPoints(MeshKind::Box, 0).size(), 8u);
    EXPECT_EQ(meshPoints(MeshKind::HandledDisc, 1).size(), 8u);  // the handle
    // Each face's indices draw only its own four corners.
    const MeshData& box = builtinMesh(MeshKind::Box);
    for (const MeshFace& f : flatFaces(MeshKind::Box))
        for (std::uint32_t i = f.firstIndex; i < f.firstIndex + f.indexCount; ++i) {
            const Vec3 p = box.vertices[box.indices[i]].position;
            EXPECT_NEAR(glm::dot(p - f.corners[0], f.normal), 0.0f, 1e-6f);
        }
}

TEST(ProjectedShadows, ABoxThrowsItsOutlineAlongTheLightOntoTheFloor) {
    const Vec3 down{0, -1, 0};
    const Vec3 slant = glm::normalize(Vec3{1, -1, 0});  // 45 degrees towards +x
    struct Case {
        const char* what;
        Mat4 caster;
        Vec3 light;
        float area;   // of the shadow on the floor
        float lowX;   // its least x
        float highX;  // its greatest x
    };
    const Case cases[] = {
        // A 1 m cube floating 1 m up, lit from straight above: its own square below it.
        {"overhead", place({0, 1.5f, 0}, Vec3{1}), down, 1.0f, -0.5f, 0.5f},
        // At 45 degrees the bottom face lands 1 m over and the top 2 m: the hull spans 2 m.
        {"slanted", place({0, 1.5f, 0}, Vec3{1}), slant, 2.0f, 0.5f, 2.5f},
        // Standing on the floor half sunk in: only the part above it casts (0.5 m tall).
        {"sunk", place({0, 0, 0}, Vec3{1}), slant, 1.5f, -0.5f, 1.0f},
        // Wider than the floor: clipped to it.
        {"clipped", place({0, 1, 0}, {20, 0.1f, 20}), down, 100.0f, -5.0f, 5.0f},
        // Out past the floor's edge: the part that lands on it.
        {"edge", place({5, 1.5f, 0}, Vec3{1}), down, 0.5f, 4.5f, 5.0f},
    };
    std::vector<Vec3> shadow;
    for (const Case& c : cases) {
        projectShadow(pointsOf(MeshKind::Box, c.caster), kFloor, kUpNormal, c.light, shadow);
        ASSERT_GE(shadow.size(), 3u) << c.what;
        EXPECT_NEAR(area(shadow), c.area, 1e-3f) << c.what;
        float lo = INFINITY, hi = -INFINITY;
        for (const Vec3 p : shadow) {
            EXPECT_NEAR(p.y, 0.0f, 1e-5f) << c.what;  // on the floor
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
        EXPECT_NEAR(lo, c.lowX, 1e-4f) << c.what;
        EXPECT_NEAR(hi, c.highX, 1e-4f) << c.what;
    }
}

TEST(ProjectedShadows, ARoundCastersOutlineKeepsADozenCornersAndItsSize) {
    // A ball of 1 m lit from straight above: a disc of radius 0.5 below it, drawn with at most
    // twelve corners (each corner is one more triangle to draw), still covering nearly all of
    // it and none of the floor beyond it.
    std::vector<Vec3> shadow;
    projectShadow(pointsOf(MeshKind::Sphere, place({0, 1.5f, 0}, Vec3{1})), kFloor, kUpNormal,
                  {0, -1, 0}, shadow);
    ASSERT_GE(shadow.size(), 3u);
    EXPECT_LE(shadow.size(), 12u);
    const float disc = 3.14159265f * 0.25f;
    EXPECT_GT(area(shadow), 0.93f * disc);
    EXPECT_LE(area(shadow), disc);
    for (const Vec3 p : shadow) EXPECT_LE(std::hypot(p.x, p.z), 0.5f + 1e-4f);
}

TEST(ProjectedShadows, NothingIsThrownFromTheDarkSideOrAlongTheLight) {
    const Vec3 down{0, -1, 0};
    std::vector<Vec3> shadow{Vec3{1}};
    // Under the floor.
    projectShadow(pointsOf(MeshKind::Box, place({0, -2, 0}, Vec3{1})), kFloor, kUpNormal, down,
                  shadow);
    EXPECT_TRUE(shadow.empty());
    // Lying on it: no height, no shadow.
    projectShadow(pointsOf(MeshKind::Box, place({0, 0.05f, 0}, {1, 0.1f, 1})), kFloor, kUpNormal,
                  down, shadow);
    EXPECT_FALSE(shadow.empty());  // 10 cm tall: a shadow
    projectShadow(pointsOf(MeshKind::Box, place({0, -0.5f, 0}, Vec3{1})), kFloor, kUpNormal, down,
                  shadow);
    EXPECT_TRUE(shadow.empty());  // its top just touches the floor from below
    // Light running along the floor.
    projectShadow(pointsOf(MeshKind::Box, place({0, 1.5f, 0}, Vec3{1})), kFloor, kUpNormal,
                  Vec3{1, 0, 0}, shadow);
    EXPECT_TRUE(shadow.empty());
    // Lands beside the floor altogether.
    projectShadow(pointsOf(MeshKind::Box, place({8, 1.5f, 0}, Vec3{1})), kFloor, kUpNormal, down,
                  shadow);
    EXPECT_TRUE(shadow.empty());
}

TEST(ProjectedShadows, AFaceTurnedAwayIsShadedOnlyByWhatStandsBehindIt) {
    // The floor lit from below (a wall's inner face with the light coming through from outside).
    const Vec3 up{0, 1, 0};
    std::vector<Vec3> shadow;
    projectShadow(pointsOf(MeshKind::Box, place({0, 1.5f, 0}, Vec3{1})), kFloor, kUpNormal, up,
                  shadow);
    EXPECT_TRUE(shadow.empty()) << "in front of the face, the light has already passed it";
    projectShadow(pointsOf(MeshKind::Box, place({0, -1.5f, 0}, Vec3{1})), kFloor, kUpNormal, up,
                  shadow);
    EXPECT_NEAR(area(shadow), 1.0f, 1e-3f);
}

TEST(ProjectedShadows, ThePlanKeepsStillCastersAndFollowsMovingOnes) {
    using P = ProjectedShadows;
    const Vec3 light = glm::normalize(Vec3{0.3f, -1.0f, 0.2f});
    // A floor and a table-like box on it; a still box over the table, a moving one over the floor.
    std::vector<P::Receiver> receivers = {
        {place({0, 0, 0}, {10, 1, 10}), MeshKind::Plane, false},
        {place({0, 0.5f, 0}, {2, 1, 2}), MeshKind::Box, true},
    };
    std::vector<P::Caster> casters = {
        {receivers[1].model, MeshKind::Box, 0, true},
        {place({0, 2, 0}, Vec3{0.2f}), MeshKind::Box, 0, true},
        {place({3, 1, 3}, Vec3{0.4f}), MeshKind::Box, 0, false},
    };
    P plan;
    plan.plan(receivers, casters, light);
    ASSERT_EQ(plan.faces().size(), 7u);  // the plane's face, then the box's six
    EXPECT_EQ(plan.stillPlans(), 1);
    const auto& floor = plan.faces()[0];
    EXPECT_EQ(floor.path, P::Path::Projected);
    EXPECT_GT(floor.vertexCount, 0u);
    // The box's faces turned away from the light (+x, +z and its bottom) are in its own shadow
    // and drawn whole; its top takes the small box's shadow.
    int inShadow = 0;
    for (std::size_t f = 1; f < 7; ++f) {
        const auto& face = plan.faces()[f];
        if (face.path == P::Path::InShadow) {
            ++inShadow;
            EXPECT_EQ(face.vertexCount, face.indexCount) << "face " << f;
        }
    }
    EXPECT_EQ(inShadow, 3);
    const auto& top = plan.faces()[3];  // +y
    ASSERT_EQ(top.path, P::Path::Projected);
    EXPECT_NEAR(plan.shadowArea(3), 0.04f + 0.2f * (0.2f * 0.3f + 0.2f * 0.2f), 2e-3f);
    const float floorArea = plan.shadowArea(0);

    // The moving box moves: its shadow follows; the still ones are not worked out again.
    casters[2].model = place({-3, 1, 3}, Vec3{0.4f});
    plan.plan(receivers, casters, light);
    EXPECT_EQ(plan.stillPlans(), 1);
    EXPECT_NEAR(plan.shadowArea(0), floorArea, 1e-3f);
    // The still box moves: the still shadows are worked out afresh.
    casters[1].model = place({0.2f, 2, 0}, Vec3{0.2f});
    plan.plan(receivers, casters, light);
    EXPECT_EQ(plan.stillPlans(), 2);
    // The receiver's own triangles carry its face's normal and lie on it, in its own space.
    for (std::uint32_t i = floor.firstVertex; i < floor.firstVertex + floor.vertexCount; ++i) {
        const Vertex& v = plan.triangles()[i];
        EXPECT_NEAR(v.position.y, 0.0f, 1e-5f);
        EXPECT_EQ(v.normal, Vec3(0, 1, 0));
        // The plane's texture runs 0..1 across it.
        EXPECT_NEAR(v.uv.x, v.position.x + 0.5f, 1e-4f);
        EXPECT_NEAR(v.uv.y, v.position.z + 0.5f, 1e-4f);
    }
}
