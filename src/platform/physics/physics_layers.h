// Scene data's way to set the layer collision matrix: pairs of layers whose objects never touch
// (no contacts, no trigger entries; ray casts are unaffected). Applied when the object is created;
// a later scene sets its own.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class PhysicsLayers final : public Component {
  public:
    // [[a, b], ...]: layers 0..31. A layer paired with -1 is kept apart from every layer.
    std::vector<std::vector<int>> ignore;

    void onCreate() override;
    static void reflect(TypeBuilder<PhysicsLayers>& t) {
        t.field("ignore", &PhysicsLayers::ignore);
    }
};

}  // namespace engine
