#include "platform/render/mesh_renderer.h"

#include "platform/render/render_world.h"

namespace engine {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    t.field("size", &MeshRenderer::size);
    t.field("material", &MeshRenderer::material);
    t.field("handleMaterial", &MeshRenderer::handleMaterial);
    t.field("tint", &MeshRenderer::tint);
    t.field("castShadow", &MeshRenderer::castShadow);
    t.field("receiveShadow", &MeshRenderer::receiveShadow);
    t.field("billboard", &MeshRenderer::billboard);
    t.field("sortingOrder", &MeshRenderer::sortingOrder);
    t.field("minScreenSize", &MeshRenderer::minScreenSize);
    t.field("keepVisible", &MeshRenderer::keepVisible);
    t.field("seeThroughOpacity", &MeshRenderer::seeThroughOpacity);
}

void MeshRenderer::onCreate() { RenderWorld::of(runtime()).add(*this); }

MaterialRef handleWoodMaterial() {
    static const MaterialRef wood = [] {
        auto m = std::make_shared<Material>();
        m->name = "Handle wood";
        m->color = Color{0.78f, 0.60f, 0.40f, 1.0f};
        m->smoothness = 0.45f;
        return m;
    }();
    return wood;
}

const Material& MeshRenderer::materialFor(std::size_t index) const {
    if (index == 1 && mesh == MeshKind::HandledDisc)
        return handleMaterial ? *handleMaterial : *handleWoodMaterial();
    return material ? *material : *RenderAssets::defaultMaterial();
}

Material& MeshRenderer::instanceMaterial() {
    // The second test catches a `material` assigned since the last copy: that copy is dropped and
    // a new one made from the current material. Copying through materialFor(0) means a null
    // `material` yields a private copy of the default, leaving the shared one untouched.
    if (!instance_ || material != instance_) {
        instance_ = std::make_shared<Material>(materialFor(0));
        instance_->name += " (Instance)";
        material = instance_;
    }
    return *material;
}

Mat4 MeshRenderer::localToWorldMatrix() const {
    return glm::scale(transform().localToWorld(), size);
}

Bounds MeshRenderer::worldBounds() const {
    const MeshData& m = builtinMesh(mesh);
    const Mat4 world = localToWorldMatrix();
    // The box through the transformed corners of the local bounds.
    const Vec3 c = Vec3(world * Vec4((m.boundsMin + m.boundsMax) * 0.5f, 1.0f));
    const Vec3 h = (m.boundsMax - m.boundsMin) * 0.5f;
    Vec3 extent{0.0f};
    // Each matrix column is a local axis in world space, and absolute values stop opposite signs
    // cancelling. A unit box turned 45 degrees about y gets 0.5 * 0.707 + 0.5 * 0.707 = 0.707
    // along x.
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(world[axis])) * h[axis];
    return {c - extent, c + extent};
}

}  // namespace engine
