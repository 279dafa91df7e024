#include "platform/core/build_list.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/file_io.h"

namespace engine {

std::optional<BuildList> BuildList::make(std::vector<BuildEntry> entries, std::string& error) {
    // These sets only spot repeats: insert(...).second is false when the value is already present,
    // so positions 0, 1, 1 fail at the third entry.
    std::set<int> positions;
    std::set<std::string> names;
    for (const auto& e : entries) {
        if (e.position < 0) {
            error = "scene \"" + e.name + "\" has a negative position";
            return std::nullopt;
        }
        if (!positions.insert(e.position).second) {
            error = "two scenes at position " + std::to_string(e.position);
            return std::nullopt;
        }
        if (e.name.empty() || !names.insert(e.name).second) {
            error =
                e.name.empty() ? "a scene without a name" : "two scenes named \"" + e.name + "\"";
            return std::nullopt;
        }
        // With an error_code the test returns false instead of throwing, so a path that cannot be
        // examined is also reported as missing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(e.file, ec)) {
            error = "scene \"" + e.name + "\": missing scene file " + e.file.string();
            return std::nullopt;
        }
    }
    BuildList list;
    list.entries_ = std::move(entries);
    return list;
}

std::optional<BuildList> BuildList::load(const std::filesystem::path& file, std::string& error) {
    std::string text, why;
    if (readFileBounded(file, file_limits::kBuildList, text, why) != FileRead::Ok) {
        error = why + "; cannot read the build list";
        return std::nullopt;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        error = file.string() + ": expected an array of {\"position\", \"name\", \"file\"}";
        return std::nullopt;
    }
    std::vector<BuildEntry> entries;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        if (!e.is_object() || !e.contains("position") || !e["position"].is_number_integer() ||
            !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string()) {
            error = file.string() + ": entry " + std::to_string(i) +
                    " needs an integer \"position\", a \"name\" and a \"file\"";
            return std::nullopt;
        }
        std::filesystem::path scene = e["file"].get<std::string>();
        if (scene.is_relative()) scene = file.parent_path() / scene;
        entries.push_back({e["position"].get<int>(), e["name"].get<std::string>(), scene});
    }
    auto list = make(std::move(entries), error);
    if (!list) error = file.string() + ": " + error;
    return list;
}

const BuildEntry* BuildList::find(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

// Compares positions instead of indexing, because they may have gaps and entries_ keeps the order
// it was given.
const BuildEntry* BuildList::find(int position) const {
    for (const auto& e : entries_)
        if (e.position == position) return &e;
    return nullptr;
}

}  // namespace engine
