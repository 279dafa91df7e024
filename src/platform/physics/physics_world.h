// The physics world: a Runtime service and its fixed-step system. It owns the Bullet world behind
// a private implementation; components find it through Runtime::findService<PhysicsWorld>().
//
// Each fixed step: apply flag changes queued since the last step, move kinematic bodies toward
// their targets, simulate (split at the moments fast spheres hit something), write the bodies'
// poses to their transforms, then deliver collision-begin and trigger-entry events to both
// objects of every pair that started touching in this step. See docs/physics.md.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/physics/collision.h"
#include "platform/physics/ray.h"

namespace engine {

namespace physics_detail {
struct WorldAccess;
}

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

class PhysicsWorld final : public FixedStepSystem,
                           public std::enable_shared_from_this<PhysicsWorld> {
  public:
    // Earth's gravity (world units per second squared) until setGravity.
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Makes a world, installs it as the runtime's service and fixed-step system, and takes in the
    // physics components already live in the runtime. The runtime owns it.
    static PhysicsWorld& install(Runtime& runtime);

    // Called by the runtime only (frame step 2); dt is the fixed step, seconds.
    void fixedStep(Runtime& runtime, float dt) override;

    Vec3 gravity() const;
    void setGravity(Vec3 acceleration);

    // The layer collision matrix (layers 0..31), symmetric; all pairs collide at first. It filters
    // contacts, triggers and continuous sweeps alike, from the next step on.
    void setLayerCollision(int layerA, int layerB, bool collide);
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true) {
        setLayerCollision(layerA, layerB, !ignore);
    }
    bool layersCollide(int layerA, int layerB) const;

    // The nearest collider that the ray meets within maxDistance (world units) whose object's layer
    // is in layerMask. Triggers are skipped unless hitTriggers; a collider that contains the ray's
    // origin is not hit. Sees colliders as they are now, moved or added this frame included.
    std::optional<RaycastHit> raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layerMask = kAllLayers,
                                      bool hitTriggers = false) const;

    // Called at the start of every fixed step, before the bodies move, with the step's seconds:
    // for a force that depends on the state of the moment (a spinning ball's lift), which an
    // update once a frame cannot give to each step. Returns an id for removeStepHook.
    int addStepHook(std::function<void(float)> hook);
    void removeStepHook(int id);

    // Fixed steps run so far.
    std::int64_t stepCount() const;
    // Collision objects in the Bullet world (one per body, one per static collider).
    int objectCount() const;

  private:
    friend struct physics_detail::WorldAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::pair<int, std::function<void(float)>>> stepHooks_;
    int nextHookId_ = 1;
};

}  // namespace engine
