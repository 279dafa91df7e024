// A rigid body: moves its object (and the colliders on it and its children) under gravity, forces
// and contacts. Without a PhysicsWorld service it keeps its settings and does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
struct WorldAccess;
}  // namespace physics_detail

enum class ForceMode {
    Force = 0,           // newtons, spread over the next step: Δv = F·dt / mass
    Impulse = 1,         // newton-seconds, now: Δv = J / mass
    VelocityChange = 2,  // now, whatever the mass
    Acceleration = 3,    // over the next step, whatever the mass: Δv = a·dt
};

// Freeze flags for RigidBody::setConstraints, on world axes.
namespace constraints {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t FreezePositionX = 1u << 1;
inline constexpr std::uint32_t FreezePositionY = 1u << 2;
inline constexpr std::uint32_t FreezePositionZ = 1u << 3;
inline constexpr std::uint32_t FreezeRotationX = 1u << 4;
inline constexpr std::uint32_t FreezeRotationY = 1u << 5;
inline constexpr std::uint32_t FreezeRotationZ = 1u << 6;
inline constexpr std::uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr std::uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr std::uint32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace constraints

class RigidBody final : public Component {
  public:
    ~RigidBody() override;
    static void reflect(TypeBuilder<RigidBody>& t);

    // Kilograms, > 0 (0 or less becomes 1e-6). Setters here ignore values that are not finite.
    float mass() const { return mass_; }
    void setMass(float kg);
    // Per second: each step scales the velocity by 1 / (1 + drag·dt).
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);

    // A kinematic body is moved only by its transform and movePosition/moveRotation; it pushes
    // others and is not pushed. The getter answers at once; the world switches at the next step,
    // so it is safe at any time, inside event callbacks too. Switching zeroes the velocity.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool kinematic) { isKinematic_ = kinematic; }

    // constraints::Freeze* flags.
    std::uint32_t constraints() const { return static_cast<std::uint32_t>(constraints_); }
    void setConstraints(std::uint32_t flags);

    // Sweep small fast spheres (the ball) between steps so that they cannot pass through thin
    // colliders. On by default; only a body whose one collider is a sphere is swept.
    bool continuous() const { return continuous_; }

    // World units per second. A kinematic body reports how fast its last step moved it.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Radians per second about world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    // See ForceMode. Ignored on a kinematic body; frozen axes get nothing.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);

    // Puts the body there at the start of the next step. A kinematic body travels there during
    // the step (it sweeps and pushes); a dynamic one is placed there.
    void movePosition(Vec3 worldPosition);
    void moveRotation(Quat worldRotation);
    // Where the body is now, or where movePosition/moveRotation put it next.
    Vec3 position() const;
    Quat rotation() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend struct physics_detail::WorldAccess;
    void settingsChanged();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool continuous_ = true;
    int constraints_ = 0;  // constraints::Freeze* flags (an int, as scene data writes it)
    // The state while not in a world (and carried into it).
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    bool hasMoveTarget_ = false;
    bool hasRotateTarget_ = false;
    Vec3 moveTarget_{0.0f};
    Quat rotateTarget_{1.0f, 0.0f, 0.0f, 0.0f};
    std::weak_ptr<PhysicsWorld> world_;
    physics_detail::BodyRec* rec_ = nullptr;  // owned by the world while registered
};

}  // namespace engine
