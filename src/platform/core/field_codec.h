// How scene data (JSON) sets a field of each type. Specialise FieldCodec<T> to teach scene files a
// new field type (textures and sounds do so in their own modules).
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace engine {

using Json = nlohmann::json;

class SceneObject;
class Component;
struct TypeInfo;

// What went wrong while reading one field; `subpath` locates it inside the field ("[2].speed").
struct FieldError {
    std::string subpath;
    std::string message;
};
using FieldResult = std::optional<FieldError>;

// Context of one scene file being read: resolves object paths once every object exists.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // The object at "A/B/C" in the scene being loaded, or null.
    virtual SceneObject* findPath(std::string_view path) = 0;
    // The component of that registered type on the object, or null.
    virtual Component* findComponent(SceneObject& object, const TypeInfo& type) = 0;
    virtual const TypeInfo* findType(std::string_view name) = 0;
    virtual const TypeInfo* findType(const std::type_info& type) = 0;
    // Runs after all objects are built; a returned error rejects the whole scene.
    virtual void defer(std::function<FieldResult()> fixup) = 0;
    // Folder the scene file lives in, for codecs that name files.
    virtual std::string_view assetRoot() const = 0;
};

std::string jsonKind(const Json& j);
FieldResult fieldTypeError(const char* expected, const Json& j);

template <class T, class Enable = void>
struct FieldCodec;  // no codec: the type cannot be set from scene data

template <>
struct FieldCodec<bool> {
    static FieldResult read(const Json& j, bool& out, LoadContext&) {
        if (!j.is_boolean()) return fieldTypeError("true or false", j);
        out = j.get<bool>();
        return {};
    }
};

template <>
struct FieldCodec<int> {
    static FieldResult read(const Json& j, int& out, LoadContext&) {
        if (!j.is_number_integer()) return fieldTypeError("an integer", j);
        // Above 2^63 the library keeps the number unsigned; read as signed it would wrap around.
        if (j.is_number_unsigned() ? j.get<unsigned long long>() > INT_MAX
                                   : (j.get<long long>() < INT_MIN || j.get<long long>() > INT_MAX))
            return FieldError{"", "integer out of range"};
        out = j.get<int>();
        return {};
    }
};

// A JSON number as a 32-bit float; one past the float's range is refused, not made infinite.
FieldResult readFloat(const Json& j, float& out);

template <>
struct FieldCodec<float> {
    static FieldResult read(const Json& j, float& out, LoadContext&) { return readFloat(j, out); }
};

template <>
struct FieldCodec<std::string> {
    static FieldResult read(const Json& j, std::string& out, LoadContext&) {
        if (!j.is_string()) return fieldTypeError("a text", j);
        out = j.get<std::string>();
        return {};
    }
};

template <int N>
FieldResult readFloats(const Json& j, float* out) {
    if (!j.is_array() || j.size() != N) {
        static const std::string want = "an array of " + std::to_string(N) + " numbers";
        return fieldTypeError(want.c_str(), j);
    }
    for (int i = 0; i < N; ++i) {
        if (auto err = readFloat(j[i], out[i])) {
            err->subpath = "[" + std::to_string(i) + "]";
            return err;
        }
    }
    return {};
}

template <>
struct FieldCodec<Vec2> {
    static FieldResult read(const Json& j, Vec2& out, LoadContext&) {
        return readFloats<2>(j, &out.x);
    }
};
template <>
struct FieldCodec<Vec3> {
    static FieldResult read(const Json& j, Vec3& out, LoadContext&) {
        return readFloats<3>(j, &out.x);
    }
};
// Vec4 is also Color: [r, g, b, a] or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Vec4> {
    static FieldResult read(const Json& j, Vec4& out, LoadContext&);
};
// A rotation is written as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
    static FieldResult read(const Json& j, Quat& out, LoadContext& ctx) {
        Vec3 e{0.0f};
        if (auto err = FieldCodec<Vec3>::read(j, e, ctx)) return err;
        out = quatFromEuler(e);
        return {};
    }
};

// Bounds that scene data must keep for a number field (each component of a vector field), the
// same that the component's setter keeps: t.field("mass", &RigidBody::mass_, FieldLimit::above(0)).
// A value outside them rejects the scene with a message naming the field.
class FieldLimit {
  public:
    static constexpr FieldLimit above(double bound) { return {bound, true, kNoBound, 0}; }
    static constexpr FieldLimit atLeast(double bound) { return {bound, false, kNoBound, 0}; }
    static constexpr FieldLimit between(double first, double last) {
        return {first, false, last, 0};
    }
    // A sum of bits of `mask` (flags) and nothing else.
    static constexpr FieldLimit flags(std::uint32_t mask) { return {0.0, false, kNoBound, mask}; }

    // Why `v` is outside, or nothing.
    std::optional<std::string> check(double v) const;

    template <class F>
    FieldResult check(const F& value) const {
        if constexpr (std::is_arithmetic_v<F>) {
            if (auto why = check(static_cast<double>(value))) return FieldError{"", *why};
        } else {
            static_assert(
                std::is_same_v<F, Vec2> || std::is_same_v<F, Vec3> || std::is_same_v<F, Vec4>,
                "a limit applies to numbers and vectors of numbers");
            for (int i = 0; i < F::length(); ++i)
                if (auto why = check(static_cast<double>(value[i])))
                    return FieldError{"[" + std::to_string(i) + "]", *why};
        }
        return {};
    }

  private:
    static constexpr double kNoBound = std::numeric_limits<double>::infinity();
    constexpr FieldLimit(double low, bool lowExclusive, double high, std::uint32_t mask)
        : low_(low), lowExclusive_(lowExclusive), high_(high), mask_(mask) {}
    double low_;
    bool lowExclusive_;
    double high_;
    std::uint32_t mask_;
};

// Scene data writes an enumeration as its number. Each enum that a field uses declares its first
// and last value next to it, so that a number outside them is refused rather than cast:
//   template <> struct EnumValues<Axis> { static constexpr Axis first = Axis::X, last = Axis::Z; };
template <class E>
struct EnumValues {};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static FieldResult read(const Json& j, E& out, LoadContext& ctx) {
        static_assert(
            requires { EnumValues<E>::last; },
            "an enum set by scene data needs EnumValues<E> with its first and last value");
        const auto first = static_cast<long long>(EnumValues<E>::first);
        const auto last = static_cast<long long>(EnumValues<E>::last);
        int v = 0;
        if (auto err = FieldCodec<int>::read(j, v, ctx)) return err;
        if (auto err = FieldLimit::between(first, last).check(v)) return err;
        out = static_cast<E>(v);
        return {};
    }
};

template <class T>
struct FieldCodec<std::optional<T>> {
    static FieldResult read(const Json& j, std::optional<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return {};
        }
        // Read in place: a deferred reference fix-up keeps a pointer to the value.
        out.emplace();
        return FieldCodec<T>::read(j, *out, ctx);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static FieldResult read(const Json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) return fieldTypeError("an array", j);
        // Sized once up front: deferred reference fix-ups keep pointers into the elements.
        out.clear();
        out.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (auto err = FieldCodec<T>::read(j[i], out[i], ctx)) {
                err->subpath = "[" + std::to_string(i) + "]" + err->subpath;
                return err;
            }
        }
        return {};
    }
};

// Reference to an object by its path in the scene: "Canvas/Menu/PlayButton", or null.
FieldResult readObjectRef(const Json& j, Ref<SceneObject>& out, LoadContext& ctx);
// Reference to a component: "path" (the component of the field's type on that object) or
// {"path": "...", "component": "TypeName"}.
FieldResult readComponentRef(const Json& j, const std::type_info& wanted,
                             std::function<bool(Component*)> assign, LoadContext& ctx);

template <>
struct FieldCodec<Ref<SceneObject>> {
    static FieldResult read(const Json& j, Ref<SceneObject>& out, LoadContext& ctx) {
        return readObjectRef(j, out, ctx);
    }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static FieldResult read(const Json& j, Ref<T>& out, LoadContext& ctx) {
        return readComponentRef(
            j, typeid(T),
            [&out](Component* c) {
                if (!c) {
                    out.reset();
                    return true;
                }
                auto* t = dynamic_cast<T*>(c);
                if (!t) return false;
                out = t->template refAs<T>();
                return true;
            },
            ctx);
    }
};

// Plain records edited as part of a component: a struct with
//   static void reflect(engine::RecordBuilder<Level>& r) { r.field("time", &Level::time); }
template <class R>
class RecordBuilder {
  public:
    using Reader = std::function<FieldResult(R&, const Json&, LoadContext&)>;
    template <class F>
    RecordBuilder& field(std::string name, F R::*member) {
        fields_.emplace_back(std::move(name), [member](R& r, const Json& j, LoadContext& ctx) {
            return FieldCodec<F>::read(j, r.*member, ctx);
        });
        return *this;
    }
    const std::vector<std::pair<std::string, Reader>>& fields() const { return fields_; }

  private:
    std::vector<std::pair<std::string, Reader>> fields_;
};

template <class R>
concept Record = requires(RecordBuilder<R>& b) {
    R::reflect(b);
};

template <class R>
requires Record<R>
struct FieldCodec<R> {
    static FieldResult read(const Json& j, R& out, LoadContext& ctx) {
        static const RecordBuilder<R> info = [] {
            RecordBuilder<R> b;
            R::reflect(b);
            return b;
        }();
        if (!j.is_object()) return fieldTypeError("an object", j);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const auto* entry = findField(info, it.key());
            if (!entry) return FieldError{"." + it.key(), "unknown field"};
            if (auto err = entry->second(out, it.value(), ctx)) {
                err->subpath = "." + it.key() + err->subpath;
                return err;
            }
        }
        return {};
    }

  private:
    static const typename std::vector<
        std::pair<std::string, typename RecordBuilder<R>::Reader>>::value_type*
    findField(const RecordBuilder<R>& info, const std::string& key) {
        for (const auto& f : info.fields())
            if (f.first == key) return &f;
        return nullptr;
    }
};

}  // namespace engine
