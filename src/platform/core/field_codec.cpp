/*
 * Converts JSON values into component fields and words the errors for values that do not fit.
 * Numbers and colours are converted at once, and FieldLimit tests a number against bounds or a
 * flag mask. References take two steps: the shape of the JSON is checked straight away, while the
 * path is resolved in a fix-up given to ctx.defer, since the target may not be built yet. An empty
 * FieldResult means success; an error carries only the path inside the field, which enclosing
 * codecs extend as it returns.
 */
#include "platform/core/field_codec.h"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

namespace engine {

std::string jsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "true/false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

FieldResult fieldTypeError(const char* expected, const Json& j) {
    return FieldError{"", std::string("expected ") + expected + ", got " + jsonKind(j)};
}

namespace {
// 1500000 prints as "1500000", where %g would give "1.5e+06"; the 1e15 cap keeps the full form
// within the buffer.
std::string number(double v) {
    char text[32];
    // Whole numbers in full, as a file writes them; others short.
    if (std::abs(v) < 1e15 && v == std::trunc(v))
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%g", v);
    return text;
}
}  // namespace

FieldResult readFloat(const Json& j, float& out) {
    if (!j.is_number()) return fieldTypeError("a number", j);
    const double v = j.get<double>();
    // Tested while still a double: 1e39 is finite here but beyond FLT_MAX (about 3.4e38). A
    // refused number leaves `out` unchanged.
    if (!std::isfinite(v) || std::abs(v) > FLT_MAX)
        return FieldError{"", "number out of range (" + number(v) + ")"};
    out = static_cast<float>(v);
    return {};
}

std::optional<std::string> FieldLimit::check(double v) const {
    // A non-zero mask selects the flag rule and the bounds are ignored. With mask 0x5, the value 4
    // passes and 2 fails, as its bit lies outside the mask. The range is tested first because
    // casting a negative or too large double to a 32-bit unsigned integer is undefined.
    if (mask_ != 0) {
        if (v >= 0 && v <= UINT32_MAX && (static_cast<std::uint32_t>(v) & ~mask_) == 0) return {};
        char text[64];
        std::snprintf(text, sizeof text, "must hold only the flags 0x%" PRIx32 ", not %s", mask_,
                      number(v).c_str());
        return text;
    }
    // above(0) refuses 0 itself while atLeast(0) accepts it; the upper bound is inclusive, and
    // infinite when none was set.
    const bool low = lowExclusive_ ? v > low_ : v >= low_;
    if (low && v <= high_) return {};
    if (high_ != kNoBound)
        return "must be from " + number(low_) + " to " + number(high_) + ", not " + number(v);
    if (lowExclusive_) return "must be above " + number(low_) + ", not " + number(v);
    return "must be " + number(low_) + " or more, not " + number(v);
}

namespace {
bool hexColor(const std::string& s, Vec4& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Every digit is checked beforehand because strtol would stop silently at the first bad
    // character.
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    auto byte = [&](std::size_t at) {
        return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // "#FF8000" gives about (1, 0.502, 0, 1): the offsets skip the '#', and a missing alpha means
    // opaque.
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
}
}  // namespace

FieldResult FieldCodec<Vec4>::read(const Json& j, Vec4& out, LoadContext&) {
    if (j.is_string()) {
        if (hexColor(j.get<std::string>(), out)) return {};
        return FieldError{"", "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
    }
    return readFloats<4>(j, &out.x);
}

FieldResult readObjectRef(const Json& j, Ref<SceneObject>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return {};
    }
    if (!j.is_string()) return fieldTypeError("an object path or null", j);
    std::string path = j.get<std::string>();
    // The fix-up refers to `out` and `ctx` themselves, so both must stay alive and in place until
    // it runs. The path is captured by copy because the local is gone by then.
    ctx.defer([&out, &ctx, path]() -> FieldResult {
        SceneObject* o = ctx.findPath(path);
        if (!o) return FieldError{"", "no object at \"" + path + "\""};
        out = o->ref();
        return {};
    });
    return {};
}

// `assign` stores the component in the field and returns false if it has the wrong type; given
// null, it clears the field. That keeps this function free of the field's static type.
FieldResult readComponentRef(const Json& j, const std::type_info& wanted,
                             std::function<bool(Component*)> assign, LoadContext& ctx) {
    if (j.is_null()) {
        assign(nullptr);
        return {};
    }
    std::string path;
    std::string typeName;
    if (j.is_string()) {
        path = j.get<std::string>();
    } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
        path = j["path"].get<std::string>();
        if (j.contains("component")) {
            if (!j["component"].is_string()) return FieldError{".component", "expected a text"};
            typeName = j["component"].get<std::string>();
        }
        // Refusing other keys turns a misspelt "component" into an error instead of a silent
        // search by the field's type.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "path" && it.key() != "component")
                return FieldError{"." + it.key(), "unknown key in a reference"};
    } else {
        return fieldTypeError("an object path, {\"path\", \"component\"} or null", j);
    }
    // Type names need no built objects, so an unknown one is reported now and not in the fix-up.
    const TypeInfo* named = nullptr;
    if (!typeName.empty()) {
        named = ctx.findType(typeName);
        if (!named) return FieldError{".component", "unknown component type \"" + typeName + "\""};
    }
    const TypeInfo* wantedInfo = ctx.findType(wanted);
    // This name appears only in messages; a type that is not registered falls back on its
    // type_info name.
    const std::string wantedName = wantedInfo ? wantedInfo->name : std::string(wanted.name());
    ctx.defer([&ctx, path, named, wantedName, assign = std::move(assign)]() -> FieldResult {
        SceneObject* o = ctx.findPath(path);
        if (!o) return FieldError{"", "no object at \"" + path + "\""};
        if (named) {
            Component* c = ctx.findComponent(*o, *named);
            if (!c) return FieldError{"", "\"" + path + "\" has no " + named->name};
            if (!assign(c))
                return FieldError{"", named->name + " on \"" + path + "\" is not a " + wantedName};
            return {};
        }
        // Without a type name, the first component that `assign` accepts wins, in the order the
        // object holds them.
        for (const auto& c : o->components())
            if (assign(c.get())) return {};
        return FieldError{"", "\"" + path + "\" has no " + wantedName};
    });
    return {};
}

}  // namespace engine
