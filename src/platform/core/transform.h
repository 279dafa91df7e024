// Position, rotation and scale of a scene object, relative to its parent. World values are
// computed through the parent chain on demand and kept until this transform or an ancestor changes
// (a figure's bones are read many times a frame between the animator's writes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class SceneObject;
class Transform;

// Told when a transform's world pose changes, its own or through an ancestor; physics uses it so
// that setting a position moves the body at once.
class TransformObserver {
  public:
    virtual void transformChanged(Transform& t) = 0;

  protected:
    ~TransformObserver() = default;
};

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    void setPosition(Vec3 worldPosition);
    Quat rotation() const;
    void setRotation(Quat worldRotation);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
    // Sets world position and rotation with one change notification.
    void setPositionAndRotation(Vec3 worldPosition, Quat worldRotation);
    // Scale of the whole chain, each axis multiplied (no shear: rotations are ignored here).
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    Mat4 localToWorld() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    Transform* parent() const { return parent_; }
    // Re-parents; with keepWorld the world pose stays, else the local values stay.
    // A cycle (parenting to a descendant) is refused with an assertion.
    void setParent(Transform* parent, bool keepWorld = true);
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t index) const;
    // Descendant by "A/B/C" relative path of object names; inactive objects are found too.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;
    // 0-based position among the parent's children.
    std::size_t siblingIndex() const;
    Transform& root();

    void setObserver(TransformObserver* observer);
    TransformObserver* observer() const { return observer_; }

  private:
    friend class SceneObject;
    friend class Runtime;
    void notifyChanged();
    void notifyObservers();
    // Adds `count` observers to the counts of this transform and its ancestors.
    void countObservers(int count);
    // Leaves the parent without telling anyone (the object is being freed).
    void dropParent();
    // Drops the kept world values here and below. A transform with none kept has none kept below
    // either (each is computed from its parent's), so the walk stops there.
    void invalidate();
    void detachChild(Transform* c);
    const Mat4& worldMatrix() const;
    const Mat4& inverseWorldMatrix() const;

    enum : std::uint8_t { kMatrix = 1, kInverse = 2, kRotation = 4, kScale = 8 };

    SceneObject& owner_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    TransformObserver* observer_ = nullptr;
    int observed_ = 0;  // observers here and below: a change of a subtree without any tells no one
    // Kept world values; a bit of `kept_` says which are current.
    mutable Mat4 world_{1.0f};
    mutable Mat4 inverseWorld_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    mutable std::uint8_t kept_ = 0;
};

}  // namespace engine
