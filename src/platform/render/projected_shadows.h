// Shadows on flat, still faces as geometry: each caster's outline is projected along the light
// onto the face and clipped to it. The renderer draws those polygons as the face in shadow, a
// least depth step nearer, and then the face lit, which the depth test keeps off them, so each
// pixel is shaded once and never reads the shadow map. Planned on the CPU (and headless, so tests
// see it); the polygons of still casters are kept until a still caster, a receiver or the light
// changes.
//
// Exact for convex casters: a point of the face is in shadow when the ray from it towards the
// light meets a caster, which is the union of the casters' parallel projections (each clipped to
// the part in front of the face). Every built-in sub-mesh is convex.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace engine {

// A flat face of a mesh: the indices that draw it (within sub-mesh 0) and its four corners in
// the mesh's own space, in order around its edge.
struct MeshFace {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    std::array<Vec3, 4> corners{};
    Vec3 normal{0.0f};  // outwards
};

// The faces of a mesh kind made only of flat rectangles (box: 6, plane: 1); empty for the rest.
std::span<const MeshFace> flatFaces(MeshKind kind);

// The distinct points of a sub-mesh: the outline of its shadow is their projection's hull.
std::span<const Vec3> meshPoints(MeshKind kind, std::size_t subMesh);

// The shadow that a convex caster (its points in world space) throws along `lightDir` (the way
// the light travels) onto the convex face with these world corners and outward `normal`, as a
// convex polygon on the face's plane, in `out` (cleared first). Only the caster's part on the
// light's side of the plane casts (in front of a face the light meets; behind one turned away,
// which a body that casts no shadow of its own, like a wall, lets the light through to). Empty
// when the caster throws none on the face.
void projectShadow(std::span<const Vec3> casterPoints, const std::array<Vec3, 4>& face, Vec3 normal,
                   Vec3 lightDir, std::vector<Vec3>& out);

class ProjectedShadows {
  public:
    // How a receiver's face gets the light's shadow.
    enum class Path : std::uint8_t {
        Projected,  // drawn lit, and in shadow under its triangles
        InShadow,   // turned away from the light, and its own body stands in the way: all shadow
    };
    struct Receiver {
        Mat4 model{1.0f};
        MeshKind mesh = MeshKind::Box;
        bool castsShadow = true;
    };
    struct Caster {
        Mat4 model{1.0f};
        MeshKind mesh = MeshKind::Box;
        std::uint16_t subMesh = 0;
        bool still = false;  // its polygons may be kept from frame to frame
    };
    struct Face {
        int receiver = 0;
        Path path = Path::Projected;
        std::uint32_t firstIndex = 0, indexCount = 0;  // the face's indices in the receiver's mesh
        // Its shadow's triangles in triangles(): under the casters' outlines, or all of an
        // InShadow face; wound as the face, so they show from where it shows.
        std::uint32_t firstVertex = 0, vertexCount = 0;
        Vec3 centre{0.0f}, normal{0.0f};  // world
    };

    // Plans this frame's shadows. Receivers must be flat kinds (flatFaces not empty) and still.
    void plan(std::span<const Receiver> receivers, std::span<const Caster> casters, Vec3 lightDir);
    const std::vector<Face>& faces() const { return faces_; }
    // Every face's shadow as a triangle list in its receiver's own space, with the face's normal
    // and texture coordinates: drawn with the receiver's matrix, it is the face itself in shadow.
    const std::vector<Vertex>& triangles() const { return triangles_; }
    // The area of a face's shadow triangles in square metres (world; overlaps count twice).
    float shadowArea(std::size_t face) const;
    // Times the still casters' polygons were worked out afresh (tests, stats).
    int stillPlans() const { return stillPlans_; }

  private:
    // A face's plane, worked out once a plan.
    struct Plane {
        Vec3 o{0.0f}, e1{0.0f}, e2{0.0f}, n{0.0f};  // world: a corner, axes in the plane, normal
        float towards = 0.0f;  // the light's direction along the normal (0: along the face)
        std::array<Vec3, 4> corners{};  // world
        Mat4 toLocal{1.0f};             // world to the receiver's own space
        Vec3 localNormal{0.0f};
        Vec3 uvOrigin{0.0f}, uvS{0.0f}, uvT{0.0f};  // local: uv = dot(p - origin, s / t)
        glm::vec2 lo{0.0f}, hi{0.0f};               // the face's box in (e1, e2)
        std::array<glm::vec2, 4> quad{};            // the face in (e1, e2), counter-clockwise
    };
    // The receiver's flat faces (its `index`) and their planes, onto faces_ and planes_.
    void addFaces(const Receiver& receiver, int index, Vec3 lightDir);
    // Every face's shadow triangles into triangles_: all of an InShadow face, then the still and
    // the moving casters' shadows.
    void collectTriangles(std::span<const Receiver> receivers);
    // The caster's shadows on every face that faces the light, appended per face to `perFace`.
    void addShadows(const Caster& caster, Vec3 lightDir, std::vector<std::vector<Vertex>>& perFace);

    std::uint64_t stillKey_ = 0;
    bool stillValid_ = false;
    int stillPlans_ = 0;
    std::vector<std::vector<Vertex>> stillTris_;   // per face: the still casters' triangles
    std::vector<std::vector<Vertex>> movingTris_;  // per face: this frame's moving casters'
    std::vector<Plane> planes_;                    // per face
    std::vector<Face> faces_;
    std::vector<Vertex> triangles_;
    std::vector<Vec3> points_, polygon_;  // scratch
};

}  // namespace engine
