// Colliders: the shapes that touch. A collider belongs to the nearest enabled RigidBody on its own
// object or an ancestor; with none it is static and follows its transform whenever that is set.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_material.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderLink;
struct WorldAccess;
}  // namespace physics_detail

// Axis along which a capsule or cylinder lies, in the collider's local space. Radii and heights
// are 0 or more (a negative one becomes 0); a direction outside these three is ignored.
enum class Axis { X = 0, Y = 1, Z = 2 };
template <>
struct EnumValues<Axis> {
    static constexpr Axis first = Axis::X, last = Axis::Z;
};

class Collider : public Component {
  public:
    enum class Shape { Box, Sphere, Capsule, Cylinder };
    ~Collider() override;

    Shape shape() const { return shape_; }

    // A trigger reports entries and lets everything through. A change takes effect from the next
    // step, so it is safe at any time, inside event callbacks too.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger) { isTrigger_ = trigger; }

    const PhysicsMaterial& material() const { return material_; }
    // Used by contacts from the next step on.
    void setMaterial(const PhysicsMaterial& material) { material_ = material; }

    // Offset of the shape's centre from the object's origin, local units (scaled with the object).
    Vec3 center() const { return center_; }

    // The body this collider moves with, or null when static (or not in a physics world).
    RigidBody* attachedRigidBody() const;

    void onEnable() override;
    void onDisable() override;

  protected:
    // Sizes that scene data may give: 0 or more.
    static constexpr FieldLimit kSizeLimit = FieldLimit::atLeast(0);

    explicit Collider(Shape shape) : shape_(shape) {}
    // Rebuilds the shape in the world after a size change.
    void shapeChanged();

    template <class T>
    static void reflectCommon(TypeBuilder<T>& t) {
        t.field("isTrigger", &Collider::isTrigger_);
        t.field("material", &Collider::material_);
        t.field("center", &Collider::center_);
    }

  private:
    friend struct physics_detail::WorldAccess;
    Shape shape_;
    bool isTrigger_ = false;
    PhysicsMaterial material_;
    Vec3 center_{0.0f};
    std::weak_ptr<PhysicsWorld> world_;
    physics_detail::ColliderLink* link_ = nullptr;  // owned by the world while registered
};

class BoxCollider final : public Collider {
  public:
    BoxCollider() : Collider(Shape::Box) {}
    // Full edge lengths, local units; 0 or more (a flat box is a plane), a negative one becomes 0.
    Vec3 size() const { return size_; }
    void setSize(Vec3 size);
    static void reflect(TypeBuilder<BoxCollider>& t);

  private:
    Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    // Local units, 0 or more; a non-uniform scale uses its largest axis.
    float radius() const { return radius_; }
    void setRadius(float radius);
    static void reflect(TypeBuilder<SphereCollider>& t);

  private:
    float radius_ = 0.5f;
};

// A shape round about an axis: a radius, a height along `direction`.
class AxialCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    Axis direction() const { return direction_; }
    void setDirection(Axis axis);

  protected:
    AxialCollider(Shape shape, float height) : Collider(shape), height_(height) {}
    template <class T>
    static void reflectAxial(TypeBuilder<T>& t) {
        reflectCommon(t);
        t.field("radius", &AxialCollider::radius_, kSizeLimit);
        t.field("height", &AxialCollider::height_, kSizeLimit);
        t.field("direction", &AxialCollider::direction_);
    }

  private:
    float radius_ = 0.5f;
    float height_;
    Axis direction_ = Axis::Y;
};

// A cylinder with hemispherical ends; `height` is the full length, caps included.
class CapsuleCollider final : public AxialCollider {
  public:
    CapsuleCollider() : AxialCollider(Shape::Capsule, 2.0f) {}
    static void reflect(TypeBuilder<CapsuleCollider>& t) { reflectAxial(t); }
};

// A flat-ended cylinder, as a paddle's blade: `height` is its thickness along `direction`.
class CylinderCollider final : public AxialCollider {
  public:
    CylinderCollider() : AxialCollider(Shape::Cylinder, 0.1f) {}
    static void reflect(TypeBuilder<CylinderCollider>& t) { reflectAxial(t); }
};

}  // namespace engine
