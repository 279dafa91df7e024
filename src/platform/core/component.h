// Base of every component. The runtime calls the lifecycle hooks on active objects and enabled
// components only, in the frame order documented in docs/runtime.md.
#pragma once

#include <memory>
#include <string_view>

#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace engine {

struct TypeInfo;
class Runtime;
struct Collision;
class Collider;

class Component : public Lifetime, public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Once, when the object is first active (at load, at creation, or at its first activation).
    virtual void onCreate() {}
    virtual void onEnable() {}
    // Once, in the frame's start pass before the component's first onUpdate.
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onCollisionBegin(const Collision& /*collision*/) {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an active object, not destroyed: the state in which hooks run.
    bool isActiveAndEnabled() const;

    SceneObject& object() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Runtime& runtime() const { return object_->runtime(); }
    // The registered type, or null for a type that was never registered.
    const TypeInfo* type() const { return type_; }

    Ref<Component> ref() { return Ref<Component>(shared_from_this()); }
    template <class T>
    Ref<T> refAs() {
        return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

    // Timed routines owned by this component: they end with it (destroy) and when its object is
    // deactivated. The routine runs at once up to its first wait.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);

    // Calls a registered operation of this component by name after `delay` seconds of scaled time;
    // with a period it repeats. An unknown name is logged as an error and nothing is scheduled.
    void invoke(std::string_view operation, float delay);
    void invokeRepeating(std::string_view operation, float delay, float period);
    void cancelInvoke();                            // all of this component's
    void cancelInvoke(std::string_view operation);  // only that name
    bool isInvoking(std::string_view operation) const;

    // Runs a registered operation of this component now; false (and an error line) when unknown.
    bool call(std::string_view operation, const MessageArg& arg = {});

  private:
    friend class SceneObject;
    friend class Runtime;
    friend class SceneLoader;
    friend class TypeRegistry;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
    bool started_ = false;
    bool destroyCalled_ = false;
};

}  // namespace engine
