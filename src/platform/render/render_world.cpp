/*
 * Keeps one runtime's lists of weak handles to renderers, lights, blob shadows and environments,
 * and answers queries over them. Components enter through add(), and handles whose targets are
 * gone leave in compact() or just before a full list would grow. Between those moments a list can
 * hold dead or inactive entries, so the queries here test each handle before using it.
 */
#include "platform/render/render_world.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/render/camera.h"

namespace engine {
namespace {

template <class T>
void dropGone(std::vector<Ref<T>>& refs) {
    std::erase_if(refs, [](const Ref<T>& r) { return r.weak().expired() || !r; });
}

// A handle keeps its target's control block alive, so gone ones are dropped before the list
// grows rather than only when a renderer draws.
template <class T>
void addTo(std::vector<Ref<T>>& refs, Ref<T> ref) {
    // Erasing keeps the capacity, so with 8 handles in room for 8 and 5 of them gone, 3 stay and
    // the push needs no reallocation.
    if (refs.size() == refs.capacity()) dropGone(refs);
    refs.push_back(std::move(ref));
}

template <class T>
T* firstActive(const std::vector<Ref<T>>& refs) {
    // Order of registration decides between several active ones, and dropGone() keeps that order.
    for (const auto& r : refs)
        if (T* t = r.get(); t && t->isActiveAndEnabled()) return t;
    return nullptr;
}

}  // namespace

RenderWorld& RenderWorld::of(Runtime& runtime) {
    if (auto* w = runtime.findService<RenderWorld>()) return *w;
    return runtime.setService(std::make_shared<RenderWorld>());
}

void RenderWorld::add(MeshRenderer& r) { addTo(renderers_, r.refAs<MeshRenderer>()); }
void RenderWorld::add(Light& l) { addTo(lights_, l.refAs<Light>()); }
void RenderWorld::add(BlobShadow& b) { addTo(blobs_, b.refAs<BlobShadow>()); }
void RenderWorld::add(RenderEnvironment& e) { addTo(environments_, e.refAs<RenderEnvironment>()); }

void RenderWorld::compact() {
    dropGone(renderers_);
    dropGone(lights_);
    dropGone(blobs_);
    dropGone(environments_);
}

Light* RenderWorld::light() const { return firstActive(lights_); }
RenderEnvironment* RenderWorld::environment() const { return firstActive(environments_); }

std::optional<float> RenderWorld::surfaceBelow(Vec3 point, const MeshRenderer* ignore) const {
    std::optional<float> best;
    for (const auto& ref : renderers_) {
        const MeshRenderer* r = ref.get();
        if (!r || r == ignore || !r->receiveShadow || !r->isActiveAndEnabled()) continue;
        const Bounds b = r->worldBounds();
        if (point.x < b.min.x || point.x > b.max.x || point.z < b.min.z || point.z > b.max.z)
            continue;
        // A top level with the point still counts. For a point at height 2 over tops at 0.5, 1.5
        // and 3, the 3 is skipped here and 1.5 is returned.
        if (b.max.y > point.y) continue;
        if (!best || b.max.y > *best) best = b.max.y;
    }
    return best;
}

void registerDrawingComponents() {
    registerRenderComponents();
    auto& types = TypeRegistry::instance();
    types.add<MeshRenderer>("MeshRenderer");
    types.add<Light>("Light");
    types.add<RenderEnvironment>("RenderEnvironment");
    types.add<BlobShadow>("BlobShadow");
}

}  // namespace engine
