#include "platform/core/scene_object.h"

#include <cassert>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/runtime.h"

namespace engine {

SceneObject::SceneObject(Runtime& runtime, std::string name)
    : runtime_(runtime), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::isComponentGone(const Component& c) { return c.isDestroyed(); }

void SceneObject::setLayer(int layer) {
    assert(layer >= 0 && layer < 32);
    layer_ = layer;
}

bool SceneObject::activeInHierarchy() const {
    // Asked several times a frame for every object; the answer only changes when some object is
    // activated, deactivated or re-parented, which moves the runtime's epoch on.
    const std::uint64_t epoch = runtime_.activationEpoch();
    // The cached answer is good for one epoch only, so code that changes activeSelf_ or a parent
    // link must bump the epoch before asking again.
    if (activeEpoch_ == epoch) return activeCached_;
    bool active = true;
    for (const Transform* t = &transform_; t && active; t = t->parent())
        active = t->object().activeSelf_;
    activeEpoch_ = epoch;
    activeCached_ = active;
    return active;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active || isDestroyed()) return;
    // Read before the flag flips, because afterwards the old state can't be recovered.
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    runtime_.bumpActivationEpoch();
    const bool now = activeInHierarchy();
    // Under an inactive parent both values are false, so only the flag changes and no hook runs.
    if (inScene_ && was != now) propagateActive(now);
}

// Called at the end of Transform::setParent with the state from before the move. The epoch has
// been bumped by then, so the answer here already follows the new parent.
void SceneObject::parentChanged(bool wasActive) {
    const bool now = activeInHierarchy();
    if (inScene_ && !isDestroyed() && wasActive != now) propagateActive(now);
}

void SceneObject::runEnable() {
    // Guards on every call: a hook may deactivate or destroy the object it runs on.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (isDestroyed() || !activeInHierarchy()) return;
        if (c.isDestroyed() || !c.enabled_ || c.created_) continue;
        // Set before the hook, so a nested activation from inside onCreate doesn't create the
        // component twice.
        c.created_ = true;
        c.onCreate();
    }
    // A second pass, so the enabled components here have had onCreate before the first onEnable of
    // this pass runs and may rely on each other.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (isDestroyed() || !activeInHierarchy()) return;
        if (c.isDestroyed() || !c.enabled_ || !c.created_ || c.enableCalled_) continue;
        c.enableCalled_ = true;
        c.onEnable();
    }
}

void SceneObject::runDisable() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        // Routines end with deactivation; scheduled calls carry on.
        runtime_.stopRoutines(c);
        // Pairs each onDisable with an earlier onEnable. created_ stays set, so the next
        // activation calls onEnable again but not onCreate.
        if (!c.enableCalled_) continue;
        c.enableCalled_ = false;
        c.onDisable();
    }
}

void SceneObject::propagateActive(bool nowActive) {
    // Only the subtrees that follow this object's state change; a child that is itself inactive
    // was and stays inactive.
    if (nowActive) {
        // A hook that ran earlier in the walk may have switched this branch off again.
        if (!activeInHierarchy() || isDestroyed()) return;
        runEnable();
    } else {
        runDisable();
    }
    for (std::size_t i = 0; i < transform_.childCount(); ++i) {
        SceneObject& child = transform_.child(i)->object();
        if (child.activeSelf_ && !child.isDestroyed()) child.propagateActive(nowActive);
    }
}

// The flag sits on the root, so an object later moved under another root follows that root's flag
// instead.
void SceneObject::keepAcrossLoads() { transform_.root().object().kept_ = true; }

bool SceneObject::keptAcrossLoads() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->object().kept_;
}

// Marks the subtree without running hooks. Routines and scheduled calls end here, so none of them
// fires on a component that is waiting for removal.
void SceneObject::markDestroyedTree() {
    if (isDestroyed()) return;
    markDestroyed();
    for (auto& c : components_) {
        runtime_.stopRoutines(*c);
        runtime_.cancelScheduled(*c);
        c->markDestroyed();
    }
    for (std::size_t i = 0; i < transform_.childCount(); ++i)
        transform_.child(i)->object().markDestroyedTree();
}

void SceneObject::destroy() {
    if (isDestroyed()) return;
    markDestroyedTree();
    // An object still being built is only marked, since the scene doesn't hold it yet.
    if (inScene_) runtime_.queueDestroy(*this);
}

std::string SceneObject::path() const {
    // Built from the leaf upwards: "PlayButton", then "Menu/PlayButton", then
    // "Canvas/Menu/PlayButton".
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        p = t->object().name() + "/" + p;
    return p;
}

// Matches the exact registered type by address. Unlike the template version, it doesn't find a
// derived component through its base.
Component* SceneObject::getComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (c->type_ == &type && !c->isDestroyed()) return c.get();
    return nullptr;
}

Component& SceneObject::attach(std::shared_ptr<Component> component, const std::type_info& type) {
    component->type_ = TypeRegistry::instance().find(type);
    return attachTyped(std::move(component));
}

Component& SceneObject::attach(std::shared_ptr<Component> component, const TypeInfo& type) {
    component->type_ = &type;
    return attachTyped(std::move(component));
}

Component& SceneObject::attachTyped(std::shared_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    // A component without type information counts as ticking, since nothing says it can be
    // skipped.
    if (!c.type_ || c.type_->ticks) {
        ++tickers_;
        runtime_.tickingDirty_ = true;
    }
    // Stored before the hooks run, so onCreate can already find the component on its object.
    components_.push_back(std::move(component));
    if (isDestroyed()) {
        // A component added to a destroyed object is marked at once and gets no hooks.
        c.markDestroyed();
    } else if (inScene_ && activeInHierarchy() && c.enabled_) {
        c.created_ = true;
        c.onCreate();
        // onCreate may have disabled or destroyed the component or deactivated the object. It may
        // also have toggled activation, in which case runEnable has already called onEnable and
        // enableCalled_ prevents a second call.
        if (!c.isDestroyed() && c.enabled_ && activeInHierarchy() && !c.enableCalled_) {
            c.enableCalled_ = true;
            c.onEnable();
        }
    }
    return c;
}

bool SceneObject::sendMessage(std::string_view name, const MessageArg& arg) {
    bool found = false;
    if (!isDestroyed() && activeInHierarchy()) {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.isDestroyed() || !c.type_) continue;
            const Operation* op = c.type_->operation(name);
            if (!op) continue;
            found = true;
            std::string error;
            if (!(*op)(c, arg, error))
                log::reportError("SendMessage \"" + std::string(name) + "\" to \"" + path() +
                                 "\": " + error);
            if (isDestroyed()) break;
        }
    }
    if (!found)
        log::reportError("SendMessage \"" + std::string(name) + "\" has no receiver on object \"" +
                         path() + "\"");
    return found;
}

void SceneObject::deliverCollisionBegin(const Collision& collision) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // Tested on every turn, because one component's handler may destroy or deactivate the
        // object before the next is reached.
        if (isDestroyed() || !activeInHierarchy()) return;
        Component& c = *components_[i];
        // A component whose onCreate hasn't run yet gets no events.
        if (c.isDestroyed() || !c.enabled_ || !c.created_) continue;
        c.onCollisionBegin(collision);
    }
}

// Follows the same delivery rules as deliverCollisionBegin.
void SceneObject::deliverTriggerEnter(Collider& other) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (isDestroyed() || !activeInHierarchy()) return;
        Component& c = *components_[i];
        if (c.isDestroyed() || !c.enabled_ || !c.created_) continue;
        c.onTriggerEnter(other);
    }
}

}  // namespace engine
