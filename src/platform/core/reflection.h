// Reflection of component types: the type name that scene data uses, the fields that scene data may
// set, and the operations that may be called by name (messages, scheduled calls, UI bindings).
// Each component registers itself in a static `reflect` function next to its class:
//
//   static void reflect(engine::TypeBuilder<Paddle>& t) {
//       t.field("speed", &Paddle::speed);
//       t.op("Serve", &Paddle::Serve);
//   }
//   ...
//   engine::TypeRegistry::instance().add<Paddle>("Paddle");
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/message.h"

namespace engine {

// Calls one operation; on an argument it cannot take, returns false with `error` set.
using Operation = std::function<bool(Component&, const MessageArg&, std::string& error)>;
using FieldReader = std::function<std::optional<FieldError>(Component&, const Json&, LoadContext&)>;

struct FieldInfo {
    std::string name;
    FieldReader read;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::map<std::string, Operation, std::less<>> operations;
    // False when the type overrides none of onStart, onUpdate and onLateUpdate: the frame's
    // passes then skip it (most components only react to events or hold data).
    bool ticks = true;
    // Whether it overrides onUpdate, onLateUpdate: the pass of a hook it lacks skips it.
    bool updates = true;
    bool lateUpdates = true;

    const FieldInfo* field(std::string_view n) const;
    const Operation* operation(std::string_view n) const;
};

namespace detail {
template <class A>
std::optional<std::decay_t<A>> convertArg(const MessageArg& arg);
template <>
std::optional<int> convertArg<int>(const MessageArg&);
template <>
std::optional<float> convertArg<float>(const MessageArg&);
template <>
std::optional<bool> convertArg<bool>(const MessageArg&);
template <>
std::optional<std::string> convertArg<std::string>(const MessageArg&);
template <>
std::optional<std::string> convertArg<const std::string&>(const MessageArg&);
template <>
std::optional<std::string_view> convertArg<std::string_view>(const MessageArg&);
template <>
std::optional<SceneObject*> convertArg<SceneObject*>(const MessageArg&);
template <>
std::optional<Transform*> convertArg<Transform*>(const MessageArg&);
bool argMismatch(std::string& error, const char* wanted, const MessageArg& arg);
void startReturnedRoutine(Component& c, Routine r);

template <class A>
constexpr const char* argName() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return "an integer";
    else if constexpr (std::is_same_v<D, float>)
        return "a number";
    else if constexpr (std::is_same_v<D, bool>)
        return "an integer (0 or 1)";
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return "a text";
    else
        return "an object";
}
}  // namespace detail

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B, class F>
    requires std::is_base_of_v<B, T> TypeBuilder& field(std::string name, F B::*member) {
        info_.fields.push_back(
            {std::move(name), [member](Component& c, const Json& j, LoadContext& ctx) {
                 return FieldCodec<F>::read(j, static_cast<T&>(c).*member, ctx);
             }});
        return *this;
    }

    // A number (or vector) field that scene data must keep inside `limit`.
    template <class B, class F>
    requires std::is_base_of_v<B, T> TypeBuilder& field(std::string name, F B::*member,
                                                        FieldLimit limit) {
        info_.fields.push_back(
            {std::move(name),
             [member, limit](Component& c, const Json& j, LoadContext& ctx) -> FieldResult {
                 F value = static_cast<T&>(c).*member;
                 if (auto err = FieldCodec<F>::read(j, value, ctx)) return err;
                 if (auto err = limit.check(value)) return err;
                 static_cast<T&>(c).*member = value;
                 return {};
             }});
        return *this;
    }

    template <class B, class R>
    requires std::is_base_of_v<B, T> TypeBuilder& op(std::string name, R (B::*fn)()) {
        info_.operations[std::move(name)] = [fn](Component& c, const MessageArg&, std::string&) {
            if constexpr (std::is_void_v<R>)
                (static_cast<T&>(c).*fn)();
            else
                finish(c, (static_cast<T&>(c).*fn)());
            return true;
        };
        return *this;
    }

    template <class B, class R, class A>
    requires std::is_base_of_v<B, T> TypeBuilder& op(std::string name, R (B::*fn)(A)) {
        info_.operations[std::move(name)] = [fn](Component& c, const MessageArg& arg,
                                                 std::string& error) {
            auto v = detail::convertArg<A>(arg);
            if (!v) return detail::argMismatch(error, detail::argName<A>(), arg);
            if constexpr (std::is_void_v<R>)
                (static_cast<T&>(c).*fn)(*v);
            else
                finish(c, (static_cast<T&>(c).*fn)(*v));
            return true;
        };
        return *this;
    }

  private:
    template <class R>
    static void finish(Component& c, R&& result) {
        // An operation that is a routine runs as one, owned by the component.
        if constexpr (std::is_same_v<std::decay_t<R>, Routine>)
            detail::startReturnedRoutine(c, std::move(result));
        else
            (void)c, (void)result;  // other results are dropped, as a by-name call has no caller
    }
    TypeInfo& info_;
};

class TypeRegistry {
  public:
    static TypeRegistry& instance();

    // Registers T under `name`, running T::reflect when T has one. Registering the same type
    // again under the same name is a no-op; a name taken by another type is a programming error.
    template <class T>
    const TypeInfo& add(std::string name) {
        if (const TypeInfo* existing = find(name)) {
            assertSame(*existing, typeid(T));
            return *existing;
        }
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->cppType = typeid(T);
        if constexpr (std::is_default_constructible_v<T>)
            info->create = [] {
                return std::static_pointer_cast<Component>(std::make_shared<T>());
            };
        info->updates = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
        info->lateUpdates = !std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>;
        info->ticks = !std::is_same_v<decltype(&T::onStart), void (Component::*)()> ||
                      info->updates || info->lateUpdates;
        TypeBuilder<T> builder(*info);
        if constexpr (requires { T::reflect(builder); }) T::reflect(builder);
        return insert(std::move(info));
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& type) const;

  private:
    const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    static void assertSame(const TypeInfo& existing, const std::type_info& type);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

}  // namespace engine
