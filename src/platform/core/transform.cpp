#include "platform/core/transform.h"

#include <algorithm>
#include <cassert>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace engine {

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    notifyChanged();
}

void Transform::setLocalRotation(Quat q) {
    // Kept at unit length, which the conversion to a matrix in localToWorld relies on.
    localRotation_ = glm::normalize(q);
    notifyChanged();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    notifyChanged();
}

// The kept values are computed exactly as the uncached chain would compute them, so reading them
// gives the same bits (the physics and the matches depend on it).
const Mat4& Transform::worldMatrix() const {
    if (!(kept_ & kMatrix)) {
        const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) *
                           glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
        world_ = parent_ ? parent_->worldMatrix() * local : local;
        kept_ |= kMatrix;
    }
    return world_;
}

const Mat4& Transform::inverseWorldMatrix() const {
    if (!(kept_ & kInverse)) {
        inverseWorld_ = glm::inverse(worldMatrix());
        kept_ |= kInverse;
    }
    return inverseWorld_;
}

Mat4 Transform::localToWorld() const { return worldMatrix(); }

Vec3 Transform::position() const {
    return parent_ ? Vec3(parent_->worldMatrix() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::setPosition(Vec3 worldPosition) {
    // Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) is stored as local
    // (2, 0, 0).
    localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition;
    notifyChanged();
}

Quat Transform::rotation() const {
    // A root keeps its value too: the early stop of invalidate() counts on every transform that
    // keeps something having a parent that keeps something.
    if (!(kept_ & kRotation)) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        kept_ |= kRotation;
    }
    return worldRotation_;
}

void Transform::setRotation(Quat worldRotation) {
    worldRotation = glm::normalize(worldRotation);
    // Solves parent * local = world for the local rotation, hence the inverse on the left.
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRotation) : worldRotation;
    notifyChanged();
}

// Both values are written before the single notification, so an observer doesn't see the new
// position with the old rotation.
void Transform::setPositionAndRotation(Vec3 worldPosition, Quat worldRotation) {
    worldRotation = glm::normalize(worldRotation);
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(worldPosition);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRotation);
    } else {
        localPosition_ = worldPosition;
        localRotation_ = worldRotation;
    }
    notifyChanged();
}

Vec3 Transform::lossyScale() const {
    if (!(kept_ & kScale)) {
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        kept_ |= kScale;
    }
    return worldScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(worldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(inverseWorldMatrix() * Vec4(world, 1.0f));
}

// A transform counts as a child of itself, which is how setParent also refuses to make an object
// its own parent.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    assert(!parent || !parent->isChildOf(*this));
    if (parent && parent->isChildOf(*this)) return;
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = owner_.activeInHierarchy();
    if (parent_) {
        parent_->countObservers(-observed_);
        parent_->detachChild(this);
    }
    parent_ = parent;
    owner_.runtime().bumpActivationEpoch();
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->countObservers(observed_);
    }
    if (keepWorld) {
        localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
        localRotation_ =
            parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRot) : worldRot;
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0);
    }
    notifyChanged();
    owner_.parentChanged(wasActive);
}

void Transform::detachChild(Transform* c) {
    auto it = std::find(children_.begin(), children_.end(), c);
    // Erasing keeps the remaining children in order, so later siblings move down one index.
    if (it != children_.end()) children_.erase(it);
}

Transform* Transform::child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

std::size_t Transform::siblingIndex() const {
    // A root has no sibling list and reports 0.
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<std::size_t>(it - parent_->children_.begin());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Walks one name per level: "A/B" finds child A, then B under it. The first living child with a
// matching name is taken and there is no backtracking, so a B under a second A isn't found. An
// empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : current->children_)
            if (!c->owner_.isDestroyed() && c->owner_.name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

void Transform::invalidate() {
    if (kept_ == 0) return;
    kept_ = 0;
    for (Transform* c : children_) c->invalidate();
}

void Transform::notifyChanged() {
    // All of the subtree first: an observer may read any transform below this one.
    invalidate();
    notifyObservers();
}

void Transform::setObserver(TransformObserver* observer) {
    const int change = (observer ? 1 : 0) - (observer_ ? 1 : 0);
    observer_ = observer;
    countObservers(change);
}

void Transform::countObservers(int count) {
    if (count == 0) return;
    for (Transform* t = this; t; t = t->parent_) t->observed_ += count;
}

void Transform::dropParent() {
    if (parent_) parent_->countObservers(-observed_);
    parent_ = nullptr;
    invalidate();
}

void Transform::notifyObservers() {
    if (observed_ == 0) return;
    if (observer_) observer_->transformChanged(*this);
    for (Transform* c : children_) c->notifyObservers();
}

}  // namespace engine
