// Surface properties of a collider: how it bounces and how it grips.
#pragma once

#include "platform/core/field_codec.h"

namespace engine {

// How the values of two touching colliders are combined. When the two ask for different modes,
// the later one in this list wins (Maximum over Multiply over Minimum over Average).
enum class Combine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicsMaterial {
    // 0: no bounce, 1: the normal speed is kept.
    float bounciness = 0.0f;
    // Coulomb coefficients: static while the surfaces do not slide, dynamic while they do.
    float staticFriction = 0.6f;
    float dynamicFriction = 0.6f;
    Combine bounceCombine = Combine::Average;
    Combine frictionCombine = Combine::Average;

    static void reflect(RecordBuilder<PhysicsMaterial>& r) {
        r.field("bounciness", &PhysicsMaterial::bounciness);
        r.field("staticFriction", &PhysicsMaterial::staticFriction);
        r.field("dynamicFriction", &PhysicsMaterial::dynamicFriction);
        r.field("bounceCombine", &PhysicsMaterial::bounceCombine);
        r.field("frictionCombine", &PhysicsMaterial::frictionCombine);
    }
};

// Combines one property of two materials with the winning mode of the two.
float combine(float a, Combine modeA, float b, Combine modeB);

// Scene data names a combine mode by name ("Average", "Minimum", "Multiply", "Maximum") or by its
// number.
template <>
struct FieldCodec<Combine, void> {
    static FieldResult read(const Json& j, Combine& out, LoadContext& ctx);
};

}  // namespace engine
