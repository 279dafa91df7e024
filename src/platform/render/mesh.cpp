#include "platform/render/mesh.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace engine {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Collects vertices and triangles; each triangle is wound so that its geometric normal agrees
// with its vertex normals, which keeps every generator below free of winding bookkeeping.
class Builder {
  public:
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        mesh_.vertices.push_back({p, glm::normalize(n), uv});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = mesh_.vertices;
        const Vec3 geometric =
            glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        const Vec3 shading = v[a].normal + v[b].normal + v[c].normal;
        if (glm::dot(geometric, shading) < 0.0f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // a-b-c-d around the quad's edge.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat face spanned from `centre` by the half extents `u` and `v`, facing `n`.
    void face(Vec3 centre, Vec3 u, Vec3 v, Vec3 n) {
        const auto a = vertex(centre - u - v, n, {0, 0});
        const auto b = vertex(centre + u - v, n, {1, 0});
        const auto c = vertex(centre + u + v, n, {1, 1});
        const auto d = vertex(centre - u + v, n, {0, 1});
        quad(a, b, c, d);
    }
    // The same face cut into cells x cells quads: per-vertex light and fog stay close to the
    // per-pixel values across a large surface (a floor).
    void grid(Vec3 centre, Vec3 u, Vec3 v, Vec3 n, int cells) {
        const auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
        const auto row = static_cast<std::uint32_t>(cells + 1);
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                const float s = static_cast<float>(i) / static_cast<float>(cells);
                const float t = static_cast<float>(j) / static_cast<float>(cells);
                vertex(centre + u * (2.0f * s - 1.0f) + v * (2.0f * t - 1.0f), n, {s, t});
            }
        for (std::uint32_t j = 0; j < row - 1; ++j)
            for (std::uint32_t i = 0; i < row - 1; ++i) {
                const std::uint32_t a = first + j * row + i;
                quad(a, a + 1, a + 1 + row, a + row);
            }
    }
    // Ends the current sub-mesh; the next triangles start a new one.
    void endSubMesh() {
        const auto first = mesh_.subMeshes.empty() ? 0u
                                                   : mesh_.subMeshes.back().firstIndex +
                                                         mesh_.subMeshes.back().indexCount;
        mesh_.subMeshes.push_back(
            {first, static_cast<std::uint32_t>(mesh_.indices.size()) - first});
    }
    MeshData finish() {
        if (mesh_.subMeshes.empty()) endSubMesh();
        mesh_.computeBounds();
        return std::move(mesh_);
    }

  private:
    MeshData mesh_;
};

// An axis-aligned box between lo and hi; UVs 0..1 per face.
void addBox(Builder& b, Vec3 lo, Vec3 hi) {
    const Vec3 c = (lo + hi) * 0.5f;
    const Vec3 h = (hi - lo) * 0.5f;
    b.face(c + Vec3{h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {1, 0, 0});
    b.face(c - Vec3{h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, {-1, 0, 0});
    b.face(c + Vec3{0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, 1, 0});
    b.face(c - Vec3{0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, {0, -1, 0});
    b.face(c + Vec3{0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
    b.face(c - Vec3{0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
}

// A disc-ended cylinder. `axis` is 1 (y) or 2 (z); the caps map UVs in the plane of the disc so a
// texture shows upright on them (mirrored on the far cap so it reads correctly from its side).
void addCylinder(Builder& b, int segments, float radius, float halfLength, int axis) {
    auto point = [&](float angle, float along, float r) {
        const float x = std::cos(angle) * r;
        const float other = std::sin(angle) * r;
        return axis == 1 ? Vec3{x, along, other} : Vec3{x, other, along};
    };
    const Vec3 axisDir = axis == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    // Side: its own vertices so the edge between side and caps stays sharp.
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float u0 = static_cast<float>(i) / static_cast<float>(segments);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec3 n0 = point(a0, 0, 1);
        const Vec3 n1 = point(a1, 0, 1);
        const auto p = b.vertex(point(a0, -halfLength, radius), n0, {u0, 0});
        const auto q = b.vertex(point(a1, -halfLength, radius), n1, {u1, 0});
        const auto r = b.vertex(point(a1, halfLength, radius), n1, {u1, 1});
        const auto s = b.vertex(point(a0, halfLength, radius), n0, {u0, 1});
        b.quad(p, q, r, s);
    }
    for (int side = -1; side <= 1; side += 2) {
        const Vec3 n = axisDir * static_cast<float>(side);
        auto capUv = [&](Vec3 p) {
            // Planar mapping across the disc: u along x, v along the remaining axis.
            const float other = axis == 1 ? p.z : p.y;
            // Seen from -z (axis z, side -1) +x is to the right; from +z it is to the left.
            const float u =
                (axis == 2 && side > 0) ? 0.5f - p.x / (2 * radius) : 0.5f + p.x / (2 * radius);
            return Vec2{u, 0.5f + other / (2 * radius)};
        };
        const Vec3 centre = axisDir * (halfLength * static_cast<float>(side));
        const auto c = b.vertex(centre, n, capUv(centre));
        std::uint32_t first = 0, prev = 0;
        for (int i = 0; i <= segments; ++i) {
            const float a = kTau * static_cast<float>(i % segments) / static_cast<float>(segments);
            const Vec3 p = point(a, halfLength * static_cast<float>(side), radius);
            const auto v = i == segments ? first : b.vertex(p, n, capUv(p));
            if (i == 0)
                first = v;
            else
                b.triangle(c, prev, v);
            prev = v;
        }
    }
}

}  // namespace

void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vec3{0.0f};
        return;
    }
    boundsMin = boundsMax = vertices.front().position;
    for (const auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

namespace {
constexpr std::array<std::string_view, kMeshKindCount> kKindNames = {
    "box", "sphere", "cylinder", "plane", "handled_disc", "quad"};
}

std::string_view meshKindName(MeshKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<MeshKind> meshKindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<MeshKind>(i);
    return std::nullopt;
}

MeshData makeBox() {
    Builder b;
    addBox(b, Vec3{-0.5f}, Vec3{0.5f});
    return b.finish();
}

MeshData makeSphere(int segments, int rings) {
    Builder b;
    // A UV sphere; the poles get one vertex per segment so their UVs stay continuous.
    std::vector<std::uint32_t> grid;
    grid.reserve(static_cast<std::size_t>((segments + 1) * (rings + 1)));
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float polar = std::numbers::pi_v<float> * v;  // 0 at the bottom pole
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float az = kTau * u;
            const Vec3 n{std::sin(polar) * std::cos(az), -std::cos(polar),
                         std::sin(polar) * std::sin(az)};
            // At the poles the direction is exactly vertical whatever the azimuth.
            const Vec3 dir = (r == 0 || r == rings) ? Vec3{0, r == 0 ? -1.0f : 1.0f, 0} : n;
            grid.push_back(b.vertex(dir * 0.5f, dir, {u, v}));
        }
    }
    auto at = [&](int r, int s) { return grid[static_cast<std::size_t>(r * (segments + 1) + s)]; };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = at(r, s), bb = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            if (r == 0)
                b.triangle(a, c, d);  // bottom cap: a and bb coincide
            else if (r == rings - 1)
                b.triangle(a, bb, d);  // top cap: c and d coincide
            else
                b.quad(a, bb, c, d);
        }
    }
    return b.finish();
}

MeshData makeCylinder(int segments) {
    Builder b;
    addCylinder(b, segments, 0.5f, 0.5f, 1);
    return b.finish();
}

MeshData makePlane() {
    Builder b;
    b.grid({0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0}, 16);
    return b.finish();
}

MeshData makeHandledDisc(int segments) {
    Builder b;
    // Proportions of a real racket: blade about 15 cm across and 6 mm thick, handle 10 cm long.
    constexpr float kBladeHalfThickness = 0.022f;
    addCylinder(b, segments, 0.5f, kBladeHalfThickness, 2);
    b.endSubMesh();
    // The handle runs into the blade's lower rim so no gap shows where they meet.
    addBox(b, {-0.085f, -1.1f, -0.07f}, {0.085f, -0.42f, 0.07f});
    b.endSubMesh();
    return b.finish();
}

MeshData makeQuad() {
    Builder b;
    b.face({0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    return b.finish();
}

const MeshData& builtinMesh(MeshKind kind) {
    static const std::array<MeshData, kMeshKindCount> meshes = {
        makeBox(), makeSphere(), makeCylinder(), makePlane(), makeHandledDisc(), makeQuad()};
    return meshes[static_cast<std::size_t>(kind)];
}

FieldResult FieldCodec<MeshKind>::read(const Json& j, MeshKind& out, LoadContext&) {
    if (!j.is_string()) return fieldTypeError("a mesh name", j);
    const auto name = j.get<std::string>();
    if (auto kind = meshKindFromName(name)) {
        out = *kind;
        return {};
    }
    return FieldError{
        "", "unknown mesh \"" + name + "\" (box, sphere, cylinder, plane, handled_disc or quad)"};
}

}  // namespace engine
