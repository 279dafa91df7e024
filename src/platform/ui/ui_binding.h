// A control's binding, set in scene data so that menus and panels need no code of their own: run
// an operation by name on the target object (with an optional constant argument), or show, hide
// or toggle it.
//
//   {"target": "GameManager", "operation": "PlayGame"}
//   {"target": "LevelManager", "component": "LevelManager", "operation": "SetLevel", "int": 3}
//   {"target": "Canvas/Pause", "active": true}        (false hides, "toggle" flips)
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/message.h"
#include "platform/core/ref.h"

namespace engine {

struct TypeInfo;

struct UiBinding {
    enum class Active { Unchanged, Show, Hide, Toggle };

    Ref<SceneObject> target;
    // Runs on that component type only (a direct call, also on an inactive object); null: a
    // message to every component of the target that registers the operation (target active).
    const TypeInfo* component = nullptr;
    std::string operation;
    // The constant argument: "int", "float", "text" or "bool" (as an integer 0/1) in scene data;
    // none: the control's value, if it has one.
    MessageArg argument;
    // "object": a path; the object goes as the argument (null once it is gone).
    bool objectArgument = false;
    Ref<SceneObject> argumentObject;
    Active active = Active::Unchanged;
};

// Runs the bindings in order; `valueArg` goes to those without a constant argument (a slider's
// value), `source` names the control in error lines. Safe when a binding destroys or hides the
// control itself: the list is copied first.
void runBindings(std::span<const UiBinding> bindings, const MessageArg& valueArg,
                 const std::string& source);

// Scene data, a list of bindings: each has a "target" and exactly one of "operation" or "active",
// at most one argument; "component" must be a registered type that has the operation, else some
// component of the target must have it. Errors name the entry ("onClick[2].operation").
template <>
struct FieldCodec<std::vector<UiBinding>> {
    static FieldResult read(const Json& j, std::vector<UiBinding>& out, LoadContext& ctx);
};

}  // namespace engine
