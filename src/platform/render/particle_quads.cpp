#include "platform/render/particle_quads.h"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.h"

namespace engine {

void ParticleQuads::reflect(TypeBuilder<ParticleQuads>& t) {
    t.field("material", &ParticleQuads::material);
    // Each quad is a pooled object made at the start: a huge count would hang the scene's start.
    t.field("count", &ParticleQuads::count, FieldLimit::between(0, 1000));
    t.field("lifetime", &ParticleQuads::lifetime);
    t.field("startSize", &ParticleQuads::startSize);
    t.field("endSize", &ParticleQuads::endSize);
    t.field("speed", &ParticleQuads::speed);
    t.field("color", &ParticleQuads::color);
    t.field("playOnStart", &ParticleQuads::playOnStart);
    t.op("Emit", &ParticleQuads::Emit);
}

void ParticleQuads::onCreate() {
    if (!material) {
        material = std::make_shared<Material>();
        material->name = object().name() + " particles";
        material->blend = BlendMode::Additive;
        material->unlit = true;
        material->doubleSided = true;
    }
}

void ParticleQuads::onStart() {
    ensurePool();
    if (playOnStart) Emit();
}

Material& ParticleQuads::firstMaterial() {
    if (!material) onCreate();
    return *material;
}

void ParticleQuads::ensurePool() {
    // The quads are roots of their own, so a burst stays where it was fired when the emitter moves
    // on; made once, then reused, so a burst allocates nothing.
    const int n = std::max(count, 0);
    while (static_cast<int>(quads_.size()) < n) {
        SceneObject& o = runtime().createObject(object().name() + " quad");
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = MeshKind::Quad;
        r.material = material;
        r.billboard = true;
        r.castShadow = false;
        r.receiveShadow = false;
        r.sortingOrder = 10;
        o.setActive(false);
        quads_.push_back({o.ref(), r.refAs<MeshRenderer>(), Vec3(0.0f), 0.0f, false});
    }
}

void ParticleQuads::Emit() {
    ensurePool();
    const Vec3 origin = transform().position();
    Random& random = runtime().random();
    for (std::size_t i = 0; i < quads_.size() && static_cast<int>(i) < count; ++i) {
        Quad& q = quads_[i];
        if (!q.object || !q.renderer) continue;
        // An even spread around the circle, jittered, with a little lift.
        const float angle =
            (static_cast<float>(i) + random.value()) * 6.2831853f / static_cast<float>(count);
        q.velocity =
            Vec3(std::cos(angle), std::sin(angle) * 0.6f + 0.3f, std::sin(angle) * 0.4f) * speed;
        q.age = 0.0f;
        q.live = true;
        q.renderer->material = material;
        q.renderer->tint = color;
        q.renderer->size = Vec3(startSize);
        q.object->transform().setPosition(origin);
        q.object->transform().setEulerAngles({0.0f, 0.0f, random.range(0.0f, 360.0f)});
        q.object->setActive(true);
    }
}

void ParticleQuads::onUpdate() {
    const float dt = runtime().time().deltaTime;
    for (Quad& q : quads_) {
        if (!q.live || !q.object || !q.renderer) continue;
        q.age += dt;
        if (q.age >= lifetime) {
            q.live = false;
            q.object->setActive(false);
            continue;
        }
        const float k = lifetime > 0.0f ? q.age / lifetime : 1.0f;
        q.object->transform().translate(q.velocity * dt);
        q.renderer->size = Vec3(startSize + (endSize - startSize) * k);
        q.renderer->tint = Color{color.r, color.g, color.b, color.a * (1.0f - k)};
    }
}

void ParticleQuads::onDestroy() {
    // Hidden, not destroyed: a destroy from inside the runtime's removal pass would re-enter it.
    // The hidden quads go with the scene.
    const std::vector<Quad> quads = std::move(quads_);
    quads_.clear();
    for (const Quad& q : quads)
        if (q.object) q.object->setActive(false);
}

int ParticleQuads::alive() const {
    return static_cast<int>(
        std::count_if(quads_.begin(), quads_.end(), [](const Quad& q) { return q.live; }));
}

void registerParticleComponents() { TypeRegistry::instance().add<ParticleQuads>("ParticleQuads"); }

}  // namespace engine
