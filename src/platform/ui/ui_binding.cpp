#include "platform/ui/ui_binding.h"

#include <vector>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/scene_object.h"

namespace engine {

namespace {

// Components without a type description are passed over; an object with no components gives false.
bool someComponentHas(const SceneObject& o, std::string_view operation) {
    for (const auto& c : o.components())
        if (c->type() && c->type()->operation(operation)) return true;
    return false;
}

void runOne(const UiBinding& b, const MessageArg& valueArg, const std::string& source) {
    SceneObject* target = b.target.get();
    if (!target) {
        log::reportError("UI binding of \"" + source + "\": its target is gone");
        return;
    }
    switch (b.active) {
        case UiBinding::Active::Show:
            target->setActive(true);
            return;
        case UiBinding::Active::Hide:
            target->setActive(false);
            return;
        case UiBinding::Active::Toggle:
            target->setActive(!target->activeSelf());
            return;
        case UiBinding::Active::Unchanged:
            break;
    }
    MessageArg arg = valueArg;
    if (b.objectArgument)
        arg = b.argumentObject.get();
    else if (!std::holds_alternative<std::monostate>(b.argument))
        arg = b.argument;
    if (!b.component) {
        target->sendMessage(b.operation, arg);  // logs a missing receiver itself
        return;
    }
    Component* c = target->getComponent(*b.component);
    if (!c) {
        log::reportError("UI binding of \"" + source + "\": \"" + target->path() + "\" has no " +
                         b.component->name);
        return;
    }
    c->call(b.operation, arg);
}

}  // namespace

void runBindings(std::span<const UiBinding> bindings, const MessageArg& valueArg,
                 const std::string& source) {
    // A binding may hide, destroy or rewire the control that owns the list.
    const std::vector<UiBinding> copy(bindings.begin(), bindings.end());
    // Targets are looked up one at a time as their turn comes, so each binding sees what the
    // earlier ones did.
    for (const auto& b : copy) runOne(b, valueArg, source);
}

namespace {

// An object path, resolved once the whole scene exists; `where` locates it in errors.
FieldResult readPath(const Json& v, Ref<SceneObject>& out, LoadContext& ctx, std::string where) {
    if (!v.is_string()) return fieldTypeError("an object path", v);
    // The path and `where` are kept inside the closure because the caller's strings are gone by
    // the time it runs; `out` is held by reference and must not move. The empty result returned
    // below means only that the value was a string, not that the object exists.
    ctx.defer([&out, &ctx, path = v.get<std::string>(), where = std::move(where)]() -> FieldResult {
        SceneObject* o = ctx.findPath(path);
        if (!o) return FieldError{where, "no object at \"" + path + "\""};
        out = o->ref();
        return {};
    });
    return {};
}

bool isArgumentKey(const std::string& key) {
    return key == "int" || key == "bool" || key == "float" || key == "text" || key == "object";
}

// The one argument a binding passes to its operation.
FieldResult readArgument(const std::string& key, const Json& v, UiBinding& out, LoadContext& ctx,
                         const std::string& where) {
    // A bool travels as an int, 1 for true and 0 for false, so both keys fill the same argument.
    if (key == "int" || key == "bool") {
        int n = 0;
        FieldResult err;
        if (key == "int")
            err = FieldCodec<int>::read(v, n, ctx);
        else if (v.is_boolean())
            n = v.get<bool>() ? 1 : 0;
        else
            err = fieldTypeError("true or false", v);
        out.argument = n;
        return err;
    }
    if (key == "float") {
        float f = 0.0f;
        FieldResult err = FieldCodec<float>::read(v, f, ctx);
        out.argument = f;
        return err;
    }
    if (key == "text") {
        std::string text;
        FieldResult err = FieldCodec<std::string>::read(v, text, ctx);
        out.argument = std::move(text);
        return err;
    }
    // The flag is set now although the reference is filled in later, so the binding is already
    // known to carry an object.
    out.objectArgument = true;
    return readPath(v, out.argumentObject, ctx, where + ".object");
}

// What a binding must hold as a whole, once each key has been read.
FieldResult checkBinding(UiBinding& out, int arguments, LoadContext& ctx,
                         const std::string& where) {
    const bool runs = !out.operation.empty();
    const bool shows = out.active != UiBinding::Active::Unchanged;
    // Equal means both or neither: "operation" together with "active" gives true == true, a
    // binding with just a target gives false == false, and both are refused.
    if (runs == shows) return FieldError{"", "a binding needs either \"operation\" or \"active\""};
    if (arguments > 1) return FieldError{"", "a binding takes at most one argument"};
    if (shows && (arguments > 0 || out.component))
        return FieldError{"", "an \"active\" binding takes no argument or component"};
    // A named component's type is already known here, so its operation can be checked at once;
    // without a name the check has to wait for the target object.
    if (out.component && !out.component->operation(out.operation))
        return FieldError{".operation",
                          out.component->name + " has no operation \"" + out.operation + "\""};
    if (runs && !out.component) {
        // Runs after the target's own fix-up (fix-ups run in order), so the target is known.
        ctx.defer([&out, where]() -> FieldResult {
            SceneObject* o = out.target.get();
            // A null target means its path found nothing, which the target's own fix-up has
            // reported already.
            if (o && !someComponentHas(*o, out.operation))
                return FieldError{where + ".operation", "no component of \"" + o->path() +
                                                            "\" has an operation \"" +
                                                            out.operation + "\""};
            return {};
        });
    }
    return {};
}

// Checks that involve several keys wait until the loop is done, so the order of keys in the JSON
// does not matter. Errors returned straight from the loop already name their key; those left in
// `err` get it added at the bottom.
FieldResult readBinding(const Json& j, UiBinding& out, LoadContext& ctx, const std::string& where) {
    if (!j.is_object())
        return fieldTypeError("an object {\"target\", \"operation\" or \"active\"}", j);
    int arguments = 0;
    bool hasTarget = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        FieldResult err;
        if (key == "target") {
            hasTarget = true;
            // Caught before readPath, which would report null merely as a wrong type.
            if (v.is_null()) return FieldError{".target", "a binding needs a target object"};
            err = readPath(v, out.target, ctx, where + ".target");
        } else if (key == "component") {
            if (!v.is_string()) return FieldError{".component", "expected a component type name"};
            out.component = ctx.findType(v.get<std::string>());
            if (!out.component)
                return FieldError{".component",
                                  "unknown component type \"" + v.get<std::string>() + "\""};
        } else if (key == "operation") {
            err = FieldCodec<std::string>::read(v, out.operation, ctx);
            // Refused here because checkBinding takes an empty name to mean that no operation was
            // given.
            if (!err && out.operation.empty()) err = FieldError{"", "an empty operation name"};
        } else if (key == "active") {
            if (v.is_boolean())
                out.active = v.get<bool>() ? UiBinding::Active::Show : UiBinding::Active::Hide;
            else if (v == "toggle")
                out.active = UiBinding::Active::Toggle;
            else
                err = fieldTypeError("true, false or \"toggle\"", v);
        } else if (isArgumentKey(key)) {
            ++arguments;
            err = readArgument(key, v, out, ctx, where);
        } else {
            return FieldError{"." + key, "unknown key in a binding"};
        }
        if (err) {
            // The location is built from the inside out: a bad "int" in the second binding becomes
            // ".int" here and "[1].int" in the vector's reader. Deferred errors get no such
            // prefixes on the way out, so they carry the full `where` themselves.
            err->subpath = "." + key + err->subpath;
            return err;
        }
    }
    if (!hasTarget) return FieldError{"", "a binding needs a \"target\""};
    return checkBinding(out, arguments, ctx, where);
}

}  // namespace

// Stops at the first faulty binding, leaving `out` at full size with the later elements still
// default; an empty array gives an empty list.
FieldResult FieldCodec<std::vector<UiBinding>>::read(const Json& j, std::vector<UiBinding>& out,
                                                     LoadContext& ctx) {
    if (!j.is_array()) return fieldTypeError("an array of bindings", j);
    // Sized once up front: the deferred fix-ups keep pointers into the elements.
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string where = "[" + std::to_string(i) + "]";
        if (auto err = readBinding(j[i], out[i], ctx, where)) {
            err->subpath = where + err->subpath;
            return err;
        }
    }
    return {};
}

}  // namespace engine
