// A scene object: name, tag, layer, active flag, a transform and components. Objects are owned by
// the runtime's scene; everyone else holds a Ref.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/message.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"

namespace engine {

class Component;
class Runtime;
struct Collision;
class Collider;
struct TypeInfo;

class SceneObject : public Lifetime, public std::enable_shared_from_this<SceneObject> {
  public:
    SceneObject(Runtime& runtime, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Runtime& runtime() const { return runtime_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    // 0..31; ray casts and collisions filter on it.
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const;
    // Runs onEnable/onDisable (and a first onCreate) on every object whose hierarchy state changes.
    void setActive(bool active);

    // Kept when another scene is loaded (applies to the root of this object's hierarchy).
    void keepAcrossLoads();
    bool keptAcrossLoads() const;

    // Marks this object and its descendants destroyed at once; they are removed (onDisable,
    // onDestroy) at the end of the frame.
    void destroy();

    Ref<SceneObject> ref() { return Ref<SceneObject>(shared_from_this()); }
    // "Canvas/Menu/PlayButton"
    std::string path() const;

    // Components, in the order they were added.
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = componentAs<T>(c.get()); t && !isComponentGone(*c)) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const;
    template <class T>
    Ref<T> getComponentRef() const {
        for (const auto& c : components_)
            if (componentAs<T>(c.get()) && !isComponentGone(*c))
                return Ref<T>(std::static_pointer_cast<T>(c));
        return {};
    }
    Component* getComponent(const TypeInfo& type) const;

    // Adds a component; on an active object its onCreate and onEnable run now.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), typeid(T));
        return ref;
    }
    // Adds a component built elsewhere (by type name from scene data).
    Component& attach(std::shared_ptr<Component> component, const std::type_info& type);
    Component& attach(std::shared_ptr<Component> component, const TypeInfo& type);

    // Runs the operation `name` on every component here that registers it. Returns false (and logs
    // an error naming the message and the object) when none does or the object is inactive.
    bool sendMessage(std::string_view name, const MessageArg& arg = {});

    // Event delivery after a physics step: active object, enabled components, none once destroyed.
    void deliverCollisionBegin(const Collision& collision);
    void deliverTriggerEnter(Collider& other);

    // `c` as a T, or null. A final type is told by its exact type, which is much cheaper than a
    // cast that walks the class tree (the frame looks up components many times).
    template <class T, class C>
    static T* componentAs(C* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

  private:
    friend class Runtime;
    friend class Component;
    friend class SceneLoader;
    friend class Transform;
    static bool isComponentGone(const Component& c);
    void propagateActive(bool nowActive);
    void parentChanged(bool wasActive);
    void runEnable();
    void runDisable();
    Component& attachTyped(std::shared_ptr<Component> component);
    void markDestroyedTree();

    Runtime& runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool kept_ = false;
    bool inScene_ = false;  // false while a scene file is being built, so nothing runs yet
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    // activeInHierarchy as of the runtime's activation epoch (bumped by every activation change).
    mutable std::uint64_t activeEpoch_ = 0;
    mutable bool activeCached_ = false;
    int tickers_ = 0;  // components the frame's passes must visit (see TypeInfo::ticks)
};

template <class T>
T* SceneObject::getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (std::size_t i = 0; i < transform_.childCount(); ++i)
        if (auto* t = transform_.child(i)->object().getComponentInChildren<T>()) return t;
    return nullptr;
}

}  // namespace engine
