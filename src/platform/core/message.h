// The argument of a by-name message or operation: none, an integer, a number, a text or an object.
#pragma once

#include <string>
#include <variant>

namespace engine {

class SceneObject;

using MessageArg = std::variant<std::monostate, int, float, std::string, SceneObject*>;

const char* messageArgKind(const MessageArg& arg);

}  // namespace engine
