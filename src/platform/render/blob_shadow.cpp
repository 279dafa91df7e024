/*
 * Exposes the spot's three settings to reflection and adds each BlobShadow to its runtime's
 * RenderWorld when it is created.
 */
#include "platform/render/blob_shadow.h"

#include "platform/render/render_world.h"

namespace engine {

void BlobShadow::reflect(TypeBuilder<BlobShadow>& t) {
    t.field("radius", &BlobShadow::radius);
    t.field("opacity", &BlobShadow::opacity);
    t.field("fadeHeight", &BlobShadow::fadeHeight);
}

void BlobShadow::onCreate() { RenderWorld::of(runtime()).add(*this); }

}  // namespace engine
