// Builds a scene's objects from JSON without touching the running scene: either every object is
// built and every reference resolves, or nothing is kept and one message says what and where.
//
// Format:
//   {"objects": [
//     {"name": "Ball", "tag": "ball", "layer": 0, "active": true, "keep": false,
//      "transform": {"position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//      "components": [{"type": "Paddle", "enabled": true, "fields": {"speed": 3, "ball": "Ball"}}],
//      "children": [ ... ]}]}
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_codec.h"

namespace engine {

class Runtime;
class SceneObject;

struct LoadedScene {
    std::string name;
    int position = -1;
    // Every object, parents before children, in file order.
    std::vector<std::shared_ptr<SceneObject>> objects;
};

class SceneLoader {
  public:
    // Deepest nesting of brackets a scene text may have; a deeper file is refused before anything
    // is built (the JSON library copies and prints values recursively).
    static constexpr int kMaxNesting = 256;
    // Deepest chain of objects, a root being level 1 (the builder and the transforms recurse).
    static constexpr int kMaxObjectDepth = 100;

    // Parses scene text; `label` (the file name) starts every error message.
    static std::unique_ptr<LoadedScene> fromText(Runtime& runtime, std::string_view text,
                                                 std::string_view label, std::string& error);
    static std::unique_ptr<LoadedScene> fromJson(Runtime& runtime, const Json& data,
                                                 std::string_view label, std::string& error);
    // Reads the file; a missing or unreadable file is an error like any other.
    static std::unique_ptr<LoadedScene> fromFile(Runtime& runtime,
                                                 const std::filesystem::path& file,
                                                 std::string& error);
    static bool readFile(const std::filesystem::path& file, std::string& text, std::string& error);
    static bool parse(std::string_view text, std::string_view label, Json& out, std::string& error);
};

}  // namespace engine
