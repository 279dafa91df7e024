/*
 * Resets the layer matrix so that every pair collides, then hands each listed pair to
 * ignoreLayerCollision. It runs once, on creation, and does nothing if the runtime has no
 * PhysicsWorld. A malformed entry is reported and skipped.
 */
#include "platform/physics/physics_layers.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"

namespace engine {

void PhysicsLayers::onCreate() {
    auto* world = runtime().findService<PhysicsWorld>();
    if (!world) return;
    // A new scene starts from a matrix where every pair collides.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) world->setLayerCollision(a, b, true);
    auto valid = [](int l) { return l >= 0 && l < 32; };
    for (const auto& pair : ignore) {
        if (pair.size() != 2 || !valid(pair[0]) || !(valid(pair[1]) || pair[1] == -1)) {
            log::reportError("PhysicsLayers on \"" + object().path() +
                             "\": each entry is [layer, layer or -1]");
            continue;
        }
        // The entry [3, -1] passes layer 3 with 0 to 31, itself included.
        if (pair[1] == -1) {
            for (int b = 0; b < 32; ++b) world->ignoreLayerCollision(pair[0], b);
        } else {
            world->ignoreLayerCollision(pair[0], pair[1]);
        }
    }
}

}  // namespace engine
