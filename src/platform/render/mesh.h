// Meshes generated in code: the shapes a table-tennis scene is made of. Every built-in mesh has
// unit size (a box of 1 m, a sphere of 1 m diameter) and is scaled by its renderer's size.
//
// Winding: the geometric normal of a triangle, cross(b - a, c - a), points out of the surface,
// the same way as its vertex normals. The world is left-handed, so on screen front faces are
// clockwise (the renderer sets glFrontFace accordingly).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/math.h"

namespace engine {

struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};  // (0, 0) is the bottom left of an image
};

// A run of indices drawn with one material.
struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    std::vector<SubMesh> subMeshes;      // at least one
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};

    // Recomputes the bounds from the vertices.
    void computeBounds();
};

enum class MeshKind : std::uint8_t {
    Box,          // 1 x 1 x 1, centred
    Sphere,       // diameter 1, centred
    Cylinder,     // diameter 1, height 1 along y, centred; flatten it with the size's y
    Plane,        // 1 x 1 in x-z at y = 0, facing +y
    HandledDisc,  // a disc of diameter 1 in x-y, thin along z; a handle down -y (sub-mesh 1)
    Quad,         // 1 x 1 in x-y at z = 0, facing -z (towards a camera that looks along +z)
};
inline constexpr int kMeshKindCount = 6;

// "box", "sphere", "cylinder", "plane", "handled_disc", "quad".
std::string_view meshKindName(MeshKind kind);
std::optional<MeshKind> meshKindFromName(std::string_view name);

// The unit mesh of that kind, built once and shared (thread-safe first use).
const MeshData& builtinMesh(MeshKind kind);

// The generators behind builtinMesh; `segments` counts around a circle.
MeshData makeBox();
MeshData makeSphere(int segments = 32, int rings = 16);
MeshData makeCylinder(int segments = 40);
MeshData makePlane();
MeshData makeHandledDisc(int segments = 40);
MeshData makeQuad();

// Scene data names the mesh kind by its name; an unknown name is an error listing the kinds.
template <>
struct FieldCodec<MeshKind> {
    static FieldResult read(const Json& j, MeshKind& out, LoadContext& ctx);
};

}  // namespace engine
