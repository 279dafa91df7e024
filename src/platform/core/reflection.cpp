/*
 * Finds component types, their fields and their operations by name or by C++ type, and converts
 * by-name arguments to what an operation takes. A finished TypeInfo is stored in two indexes: the
 * name map owns it, the type map only points to it. An operation that takes an argument calls
 * convertArg first; when that yields nothing, argMismatch words the error and the method is not
 * called.
 */
#include "platform/core/reflection.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/core/component.h"

namespace engine {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const Operation* TypeInfo::operation(std::string_view n) const {
    auto it = operations.find(n);
    return it == operations.end() ? nullptr : &it->second;
}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(const std::type_info& type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    const TypeInfo& ref = *info;
    // Must come before the name map, since the next line moves `info` away. emplace keeps an
    // earlier entry, so a class registered under two names is found by type under its first.
    byType_.emplace(info->cppType, info.get());
    byName_.emplace(info->name, std::move(info));
    return ref;
}

void TypeRegistry::assertSame(const TypeInfo& existing, const std::type_info& type) {
    if (existing.cppType != std::type_index(type)) {
        std::fprintf(stderr, "component type name \"%s\" registered for two classes\n",
                     existing.name.c_str());
        std::abort();
    }
}

namespace detail {

template <>
std::optional<int> convertArg<int>(const MessageArg& arg) {
    if (const int* v = std::get_if<int>(&arg)) return *v;
    return std::nullopt;
}
template <>
std::optional<float> convertArg<float>(const MessageArg& arg) {
    if (const float* v = std::get_if<float>(&arg)) return *v;
    // An integer widens to a number, so 3 arrives as 3.0. The reverse is refused: 2.5 does not
    // reach an int operation.
    if (const int* v = std::get_if<int>(&arg)) return static_cast<float>(*v);
    return std::nullopt;
}
template <>
std::optional<bool> convertArg<bool>(const MessageArg& arg) {
    if (const int* v = std::get_if<int>(&arg)) return *v != 0;
    return std::nullopt;
}
template <>
std::optional<std::string> convertArg<std::string>(const MessageArg& arg) {
    if (const std::string* v = std::get_if<std::string>(&arg)) return *v;
    return std::nullopt;
}
template <>
std::optional<std::string> convertArg<const std::string&>(const MessageArg& arg) {
    return convertArg<std::string>(arg);
}
template <>
std::optional<std::string_view> convertArg<std::string_view>(const MessageArg& arg) {
    // The view points into the argument's own text and is valid only as long as `arg` is.
    if (const std::string* v = std::get_if<std::string>(&arg)) return std::string_view(*v);
    return std::nullopt;
}
template <>
std::optional<SceneObject*> convertArg<SceneObject*>(const MessageArg& arg) {
    if (auto* const* v = std::get_if<SceneObject*>(&arg)) return *v;
    return std::nullopt;
}
template <>
std::optional<Transform*> convertArg<Transform*>(const MessageArg& arg) {
    // A null object counts as a valid argument and arrives as a null transform, whereas nullopt
    // refuses the call.
    if (auto* const* v = std::get_if<SceneObject*>(&arg))
        return *v ? &(*v)->transform() : static_cast<Transform*>(nullptr);
    return std::nullopt;
}

bool argMismatch(std::string& error, const char* wanted, const MessageArg& arg) {
    error = std::string("expects ") + wanted + ", got " + messageArgKind(arg);
    return false;
}

void startReturnedRoutine(Component& c, Routine r) { c.startRoutine(std::move(r)); }

}  // namespace detail
}  // namespace engine
