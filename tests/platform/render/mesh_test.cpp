#include "platform/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace engine;

namespace {

// Signed volume by the divergence theorem: positive only when every triangle faces outwards.
float signedVolume(const MeshData& m) {
    // Each triangle forms a tetrahedron with the origin, of volume a . (b x c) / 6. The parts
    // outside the shape cancel by sign, so the origin need not lie inside a closed mesh. The sum
    // runs in double to keep rounding small over many triangles.
    double v = 0.0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position;
        const Vec3 b = m.vertices[m.indices[i + 1]].position;
        const Vec3 c = m.vertices[m.indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

// Expected bounds are those of the mesh itself, before any object scale or size. The paddle's are
// uneven in y, from -1.1 to 0.5, so its middle is at -0.3 and not at its origin.
struct KindCase {
    MeshKind kind;
    Vec3 min, max;
    std::size_t subMeshes;
};

const KindCase kKinds[] = {
    {MeshKind::Box, Vec3{-0.5f}, Vec3{0.5f}, 1},
    {MeshKind::Sphere, Vec3{-0.5f}, Vec3{0.5f}, 1},
    {MeshKind::Cylinder, Vec3{-0.5f}, Vec3{0.5f}, 1},
    {MeshKind::Plane, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, 1},
    {MeshKind::HandledDisc, {-0.5f, -1.1f, -0.07f}, {0.5f, 0.5f, 0.07f}, 2},
    {MeshKind::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, 1},
};

}  // namespace

TEST(BuiltinMeshes, AreWellFormedWithUnitNormalsAgreeingWithWinding) {
    for (const auto& c : kKinds) {
        SCOPED_TRACE(std::string(meshKindName(c.kind)));
        const MeshData& m = builtinMesh(c.kind);
        ASSERT_FALSE(m.vertices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The ASSERTs here and above stop the test at once, because the loops below index vertices
        // through these values and read indices three at a time.
        for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
        for (const auto& v : m.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            EXPECT_GE(v.uv.x, 0.0f);
            EXPECT_LE(v.uv.x, 1.0f);
            EXPECT_GE(v.uv.y, 0.0f);
            EXPECT_LE(v.uv.y, 1.0f);
        }
        // Every triangle's geometric normal points the way its vertices' normals do.
        int disagreeing = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const Vertex& a = m.vertices[m.indices[i]];
            const Vertex& b = m.vertices[m.indices[i + 1]];
            const Vertex& d = m.vertices[m.indices[i + 2]];
            const Vec3 g = glm::cross(b.position - a.position, d.position - a.position);
            // A triangle with no area has no direction to compare, so it is skipped instead of
            // counted as disagreeing.
            if (glm::length(g) < 1e-9f) continue;
            // The sum of the three normals stands for the facing of the whole triangle, which lets
            // smooth shapes pass although their corner normals differ from the flat one. A zero
            // dot product counts as a failure.
            if (glm::dot(g, a.normal + b.normal + d.normal) <= 0.0f) ++disagreeing;
        }
        EXPECT_EQ(disagreeing, 0);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.boundsMin[axis], c.min[axis], 1e-5f) << "axis " << axis;
            EXPECT_NEAR(m.boundsMax[axis], c.max[axis], 1e-5f) << "axis " << axis;
        }
        // Sub-meshes cover the index list in order, without gaps.
        ASSERT_EQ(m.subMeshes.size(), c.subMeshes);
        // Holds where the next sub-mesh must start. A gap or overlap fails at that sub-mesh, and
        // leftover indices fail at the final comparison with the list's size.
        std::uint32_t next = 0;
        for (const auto& s : m.subMeshes) {
            EXPECT_EQ(s.firstIndex, next);
            EXPECT_GT(s.indexCount, 0u);
            next += s.indexCount;
        }
        EXPECT_EQ(next, m.indices.size());
    }
}

// With radius 0.5 the sphere holds 4/3 * pi * 0.125 = pi / 6, and the cylinder of height 1 holds
// pi * 0.25 = pi / 4.
TEST(BuiltinMeshes, ClosedShapesFaceOutwardsWithTheirVolume) {
    const float pi = std::numbers::pi_v<float>;
    struct {
        MeshKind kind;
        float volume;
        float tolerance;  // the tessellated sphere and cylinder are a little smaller
    } cases[] = {{MeshKind::Box, 1.0f, 1e-5f},
                 {MeshKind::Sphere, pi / 6.0f, 0.03f},
                 {MeshKind::Cylinder, pi / 4.0f, 0.01f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(meshKindName(c.kind)));
        const float v = signedVolume(builtinMesh(c.kind));
        EXPECT_GT(v, 0.0f);
        // The tolerance is a fraction of the volume: 0.03 lets the sphere miss 0.524 by about
        // 0.016.
        EXPECT_NEAR(v, c.volume, c.volume * c.tolerance);
    }
}

TEST(BuiltinMeshes, SphereLiesOnItsRadiusAndFlatShapesFaceTheirWay) {
    for (const auto& v : builtinMesh(MeshKind::Sphere).vertices)
        EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-5f);
    for (const auto& v : builtinMesh(MeshKind::Plane).vertices) EXPECT_EQ(v.normal, Vec3(0, 1, 0));
    // A quad faces a camera that looks along +z.
    for (const auto& v : builtinMesh(MeshKind::Quad).vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
    // The quad's image is upright and unmirrored from that camera: u grows with x, v with y.
    for (const auto& v : builtinMesh(MeshKind::Quad).vertices) {
        EXPECT_FLOAT_EQ(v.uv.x, v.position.x + 0.5f);
        EXPECT_FLOAT_EQ(v.uv.y, v.position.y + 0.5f);
    }
}

TEST(MeshKinds, NamesRoundTripAndUnknownNamesAreRefused) {
    // Relies on the kinds being numbered from 0 without gaps, up to kMeshKindCount.
    for (int k = 0; k < kMeshKindCount; ++k) {
        const auto kind = static_cast<MeshKind>(k);
        EXPECT_EQ(meshKindFromName(meshKindName(kind)), kind);
    }
    EXPECT_FALSE(meshKindFromName("Box"));  // names are exact
    EXPECT_FALSE(meshKindFromName("cube"));
}
