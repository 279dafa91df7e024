#include "platform/render/projected_shadows.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Points closer to a face's plane than this count as lying on it (a leg standing on the floor).
constexpr float kOnPlane = 1e-4f;
// A shadow's outline keeps at most this many corners before it is clipped to the face.
constexpr std::size_t kMostOutlineCorners = 12;

using Vec2f = glm::vec2;

// FNV-1a over a value's bytes, from `h`.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;
template <typename T>
std::uint64_t hashMix(std::uint64_t h, const T& value) {
    const auto* b = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    return h;
}

float cross2(Vec2f o, Vec2f a, Vec2f b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain: the convex hull, counter-clockwise, in place of `points`.
void convexHull(std::vector<Vec2f>& points, std::vector<Vec2f>& hull) {
    hull.clear();
    if (points.size() < 3) return;
    std::sort(points.begin(), points.end(),
              [](Vec2f a, Vec2f b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    hull.resize(points.size() * 2);
    std::size_t k = 0;
    for (const Vec2f p : points) {
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        const Vec2f p = points[i];
        while (k >= lower && cross2(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    hull.resize(k > 1 ? k - 1 : 0);
    if (hull.size() < 3) hull.clear();
}

// Drops the corners of a convex outline that cut off the least area, until it has at most
// `most`. A sphere's or a cylinder's outline has dozens of corners a few pixels apart, and every
// corner is one more triangle to set up and shade; a dozen draw the same shadow on screen (the
// outline moves inwards by at most 1 - cos(15 degrees), 3.4 % of its radius, for a circle).
void simplifyOutline(std::vector<Vec2f>& hull, std::size_t most) {
    while (hull.size() > most) {
        const std::size_t n = hull.size();
        std::size_t best = 0;
        float bestArea = INFINITY;
        for (std::size_t i = 0; i < n; ++i) {
            const float area = cross2(hull[(i + n - 1) % n], hull[i], hull[(i + 1) % n]);
            if (area < bestArea) {
                bestArea = area;
                best = i;
            }
        }
        hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

// Keeps the part of the convex polygon left of a -> b (Sutherland-Hodgman, one edge).
void clipLeft(const std::vector<Vec2f>& in, Vec2f a, Vec2f b, std::vector<Vec2f>& out) {
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2f p = in[i], q = in[(i + 1) % n];
        const float dp = cross2(a, b, p), dq = cross2(a, b, q);
        if (dp >= 0.0f) out.push_back(p);
        if ((dp >= 0.0f) != (dq >= 0.0f)) out.push_back(p + (q - p) * (dp / (dp - dq)));
    }
}

struct Scratch {
    std::vector<Vec2f> points, hull, clipped;
    std::vector<float> heights;
};
thread_local Scratch scratch;

std::vector<Vec3> distinctPoints(const MeshData& mesh, const SubMesh& sub) {
    std::vector<Vec3> points;
    for (std::uint32_t i = sub.firstIndex; i < sub.firstIndex + sub.indexCount; ++i) {
        const Vec3 p = mesh.vertices[mesh.indices[i]].position;
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    }
    return points;
}

}  // namespace

std::span<const MeshFace> flatFaces(MeshKind kind) {
    static const std::array<std::vector<MeshFace>, kMeshKindCount> faces = [] {
        std::array<std::vector<MeshFace>, kMeshKindCount> all;
        // A box's faces: four vertices and two triangles each, in order.
        const MeshData& box = builtinMesh(MeshKind::Box);
        for (std::uint32_t f = 0; f < 6; ++f) {
            MeshFace face{f * 6, 6, {}, box.vertices[f * 4].normal};
            for (std::uint32_t c = 0; c < 4; ++c)
                face.corners[c] = box.vertices[f * 4 + c].position;
            all[static_cast<std::size_t>(MeshKind::Box)].push_back(face);
        }
        const MeshData& plane = builtinMesh(MeshKind::Plane);
        all[static_cast<std::size_t>(MeshKind::Plane)].push_back(
            {0,
             static_cast<std::uint32_t>(plane.indices.size()),
             {Vec3{-0.5f, 0, -0.5f}, Vec3{0.5f, 0, -0.5f}, Vec3{0.5f, 0, 0.5f},
              Vec3{-0.5f, 0, 0.5f}},
             Vec3{0, 1, 0}});
        return all;
    }();
    return faces[static_cast<std::size_t>(kind)];
}

std::span<const Vec3> meshPoints(MeshKind kind, std::size_t subMesh) {
    static const std::array<std::vector<std::vector<Vec3>>, kMeshKindCount> points = [] {
        std::array<std::vector<std::vector<Vec3>>, kMeshKindCount> all;
        for (int k = 0; k < kMeshKindCount; ++k) {
            const MeshData& mesh = builtinMesh(static_cast<MeshKind>(k));
            for (const SubMesh& sub : mesh.subMeshes)
                all[static_cast<std::size_t>(k)].push_back(distinctPoints(mesh, sub));
        }
        return all;
    }();
    const auto& kind_ = points[static_cast<std::size_t>(kind)];
    if (subMesh >= kind_.size()) return {};
    return kind_[subMesh];
}

namespace {

struct FacePlane {
    Vec3 o, e1, e2, n;
    float towards;  // the light's direction along the normal: below 0 when it meets the front
    std::array<Vec2f, 4> quad;  // the face in (e1, e2), counter-clockwise
    Vec2f lo, hi;
};

// The plane of a face and the light's way along it; false when the light runs along it.
bool facePlane(const std::array<Vec3, 4>& face, Vec3 normal, Vec3 lightDir, FacePlane& p) {
    p.n = glm::normalize(normal);
    p.towards = glm::dot(lightDir, p.n);
    if (std::abs(p.towards) < 1e-4f) return false;
    p.o = face[0];
    p.e1 = glm::normalize(face[1] - p.o - p.n * glm::dot(face[1] - p.o, p.n));
    p.e2 = glm::cross(p.n, p.e1);
    p.lo = Vec2f{INFINITY};
    p.hi = Vec2f{-INFINITY};
    for (std::size_t i = 0; i < 4; ++i) {
        p.quad[i] = {glm::dot(face[i] - p.o, p.e1), glm::dot(face[i] - p.o, p.e2)};
        p.lo = glm::min(p.lo, p.quad[i]);
        p.hi = glm::max(p.hi, p.quad[i]);
    }
    if (cross2(p.quad[0], p.quad[1], p.quad[2]) < 0.0f) std::reverse(p.quad.begin(), p.quad.end());
    return true;
}

// The shadow's polygon on the plane, in world space, in `out` (cleared first).
void projectOnto(std::span<const Vec3> casterPoints, const FacePlane& plane, Vec3 lightDir,
                 std::vector<Vec3>& out) {
    out.clear();
    const auto flat = [&](Vec3 p) {
        return Vec2f{glm::dot(p - plane.o, plane.e1), glm::dot(p - plane.o, plane.e2)};
    };
    // Heights on the light's side of the plane (in front of a face the light meets, behind one
    // turned away); a point lying on the plane or on that side is carried along the light onto
    // it, and an edge through the plane adds where it crosses (only the part on that side casts).
    auto& s = scratch;
    s.heights.clear();
    s.points.clear();
    const float side = plane.towards < 0.0f ? 1.0f : -1.0f;
    bool above = false, below = false;
    for (const Vec3 p : casterPoints) {
        const float h = glm::dot(p - plane.o, plane.n) * side;
        s.heights.push_back(h);
        above = above || h > kOnPlane;
        below = below || h < -kOnPlane;
        if (h >= -kOnPlane) s.points.push_back(flat(p - lightDir * (h * side / plane.towards)));
    }
    if (!above) return;
    if (below)
        for (std::size_t i = 0; i < casterPoints.size(); ++i) {
            if (s.heights[i] <= kOnPlane) continue;
            for (std::size_t j = 0; j < casterPoints.size(); ++j) {
                if (s.heights[j] >= -kOnPlane) continue;
                const float t = s.heights[i] / (s.heights[i] - s.heights[j]);
                s.points.push_back(flat(casterPoints[i] + (casterPoints[j] - casterPoints[i]) * t));
            }
        }
    // Nothing to do when the outline's box misses the face's.
    Vec2f lo{INFINITY}, hi{-INFINITY};
    for (const Vec2f p : s.points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (lo.x >= plane.hi.x || lo.y >= plane.hi.y || hi.x <= plane.lo.x || hi.y <= plane.lo.y)
        return;
    convexHull(s.points, s.hull);
    simplifyOutline(s.hull, kMostOutlineCorners);
    for (std::size_t i = 0; i < 4 && !s.hull.empty(); ++i) {
        clipLeft(s.hull, plane.quad[i], plane.quad[(i + 1) % 4], s.clipped);
        std::swap(s.hull, s.clipped);
    }
    if (s.hull.size() < 3) return;
    for (const Vec2f p : s.hull) out.push_back(plane.o + plane.e1 * p.x + plane.e2 * p.y);
}

}  // namespace

void projectShadow(std::span<const Vec3> casterPoints, const std::array<Vec3, 4>& face, Vec3 normal,
                   Vec3 lightDir, std::vector<Vec3>& out) {
    out.clear();
    FacePlane plane;
    if (facePlane(face, normal, lightDir, plane)) projectOnto(casterPoints, plane, lightDir, out);
}

void ProjectedShadows::addShadows(const Caster& caster, Vec3 lightDir,
                                  std::vector<std::vector<Vertex>>& perFace) {
    const auto local = meshPoints(caster.mesh, caster.subMesh);
    points_.clear();
    Vec3 lo{INFINITY}, hi{-INFINITY};
    for (const Vec3 p : local) {
        points_.push_back(Vec3(caster.model * Vec4(p, 1.0f)));
        lo = glm::min(lo, points_.back());
        hi = glm::max(hi, points_.back());
    }
    if (points_.empty()) return;
    // A sphere around the caster: its shadow lies within a disc of radius / cos of the light's
    // angle to the face around where the light carries the centre.
    const Vec3 centre = (lo + hi) * 0.5f;
    const float radius = glm::length(hi - lo) * 0.5f;
    for (std::size_t f = 0; f < faces_.size(); ++f) {
        const Plane& pl = planes_[f];
        if (faces_[f].path != Path::Projected || pl.towards == 0.0f) continue;
        const float h = glm::dot(centre - pl.o, pl.n);
        if (h * (pl.towards < 0.0f ? 1.0f : -1.0f) < -radius) continue;  // wholly on the dark side
        const Vec3 onPlane = centre - lightDir * (h / pl.towards) - pl.o;
        const glm::vec2 c{glm::dot(onPlane, pl.e1), glm::dot(onPlane, pl.e2)};
        const float reach = radius / std::abs(pl.towards);
        if (c.x + reach <= pl.lo.x || c.x - reach >= pl.hi.x || c.y + reach <= pl.lo.y ||
            c.y - reach >= pl.hi.y)
            continue;
        const FacePlane plane{pl.o, pl.e1, pl.e2, pl.n, pl.towards, pl.quad, pl.lo, pl.hi};
        projectOnto(points_, plane, lightDir, polygon_);
        if (polygon_.size() < 3) continue;
        // Into the receiver's own space, as vertices of the face.
        const auto vertex = [&pl](Vec3 world) {
            const Vec3 p = Vec3(pl.toLocal * Vec4(world, 1.0f));
            const Vec3 d = p - pl.uvOrigin;
            return Vertex{p, pl.localNormal, {glm::dot(d, pl.uvS), glm::dot(d, pl.uvT)}};
        };
        auto& tris = perFace[f];
        const Vertex first = vertex(polygon_[0]);
        Vertex prev = vertex(polygon_[1]);
        for (std::size_t i = 2; i < polygon_.size(); ++i) {
            const Vertex next = vertex(polygon_[i]);
            tris.insert(tris.end(), {first, prev, next});
            prev = next;
        }
    }
}

float ProjectedShadows::shadowArea(std::size_t face) const {
    if (face >= faces_.size()) return 0.0f;
    const Face& f = faces_[face];
    const Mat4 model = glm::inverse(planes_[face].toLocal);
    float area = 0.0f;
    for (std::uint32_t i = f.firstVertex; i + 3 <= f.firstVertex + f.vertexCount; i += 3) {
        const Vec3 a = Vec3(model * Vec4(triangles_[i].position, 1.0f));
        const Vec3 b = Vec3(model * Vec4(triangles_[i + 1].position, 1.0f));
        const Vec3 c = Vec3(model * Vec4(triangles_[i + 2].position, 1.0f));
        area += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    return area;
}

void ProjectedShadows::plan(std::span<const Receiver> receivers, std::span<const Caster> casters,
                            Vec3 lightDir) {
    faces_.clear();
    planes_.clear();
    std::uint64_t key = hashMix(kHashStart, lightDir);
    for (std::size_t r = 0; r < receivers.size(); ++r) {
        const Receiver& receiver = receivers[r];
        key = hashMix(hashMix(hashMix(key, receiver.model), receiver.mesh), receiver.castsShadow);
        addFaces(receiver, static_cast<int>(r), lightDir);
    }
    // Summed per caster, so the order the casters come in does not matter.
    std::uint64_t still = 0;
    for (const Caster& c : casters)
        if (c.still) still += hashMix(hashMix(hashMix(kHashStart, c.model), c.mesh), c.subMesh);
    key = hashMix(key, still);
    if (!stillValid_ || key != stillKey_) {
        stillKey_ = key;
        stillValid_ = true;
        ++stillPlans_;
        stillTris_.assign(faces_.size(), {});
        for (const Caster& c : casters)
            if (c.still) addShadows(c, lightDir, stillTris_);
    }
    movingTris_.resize(faces_.size());
    for (auto& tris : movingTris_) tris.clear();
    for (const Caster& c : casters)
        if (!c.still) addShadows(c, lightDir, movingTris_);
    collectTriangles(receivers);
}

void ProjectedShadows::addFaces(const Receiver& receiver, int index, Vec3 lightDir) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(receiver.model)));
    const Mat4 toLocal = glm::inverse(receiver.model);
    for (const MeshFace& mf : flatFaces(receiver.mesh)) {
        Face face;
        face.receiver = index;
        face.firstIndex = mf.firstIndex;
        face.indexCount = mf.indexCount;
        face.normal = glm::normalize(normalMatrix * mf.normal);
        Plane pl;
        for (std::size_t c = 0; c < 4; ++c)
            pl.corners[c] = Vec3(receiver.model * Vec4(mf.corners[c], 1.0f));
        face.centre = (pl.corners[0] + pl.corners[1] + pl.corners[2] + pl.corners[3]) * 0.25f;
        // A face turned away from the light is in the shadow of its own body; on a receiver that
        // casts none (a wall), only casters behind it shade it, projected the same way.
        FacePlane fp;
        const bool plane = facePlane(pl.corners, face.normal, lightDir, fp);
        if (plane && (fp.towards < 0.0f || !receiver.castsShadow)) {
            face.path = Path::Projected;
            pl.o = fp.o;
            pl.e1 = fp.e1;
            pl.e2 = fp.e2;
            pl.n = fp.n;
            pl.towards = fp.towards;
            pl.lo = fp.lo;
            pl.hi = fp.hi;
            pl.quad = fp.quad;
            pl.toLocal = toLocal;
            pl.localNormal = mf.normal;
            // The corners' texture coordinates run (0,0) (1,0) (1,1) (0,1) around the face.
            const Vec3 s = mf.corners[1] - mf.corners[0], t = mf.corners[3] - mf.corners[0];
            pl.uvOrigin = mf.corners[0];
            pl.uvS = s / glm::dot(s, s);
            pl.uvT = t / glm::dot(t, t);
        } else {
            face.path = receiver.castsShadow ? Path::InShadow : Path::Projected;
        }
        faces_.push_back(face);
        planes_.push_back(pl);
    }
}

void ProjectedShadows::collectTriangles(std::span<const Receiver> receivers) {
    triangles_.clear();
    for (std::size_t f = 0; f < faces_.size(); ++f) {
        faces_[f].firstVertex = static_cast<std::uint32_t>(triangles_.size());
        if (faces_[f].path == Path::InShadow) {
            // All of it, as the mesh draws it.
            const MeshData& mesh =
                builtinMesh(receivers[static_cast<std::size_t>(faces_[f].receiver)].mesh);
            for (std::uint32_t i = faces_[f].firstIndex;
                 i < faces_[f].firstIndex + faces_[f].indexCount; ++i)
                triangles_.push_back(mesh.vertices[mesh.indices[i]]);
        }
        triangles_.insert(triangles_.end(), stillTris_[f].begin(), stillTris_[f].end());
        triangles_.insert(triangles_.end(), movingTris_[f].begin(), movingTris_[f].end());
        faces_[f].vertexCount =
            static_cast<std::uint32_t>(triangles_.size()) - faces_[f].firstVertex;
    }
}

}  // namespace engine
