// The scenes the game ships, by position (0 main menu, 1 level select, 2 match, ...).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct BuildEntry {
    int position = 0;
    std::string name;
    std::filesystem::path file;  // absolute, or relative to the build list's folder
};

class BuildList {
  public:
    // Reads "build.json": [{"position": 0, "name": "Menu", "file": "menu.json"}, ...]. Duplicate
    // positions or names and missing scene files are errors (returned in `error`).
    static std::optional<BuildList> load(const std::filesystem::path& file, std::string& error);
    // Checks and adopts entries built in code; same rules as load.
    static std::optional<BuildList> make(std::vector<BuildEntry> entries, std::string& error);

    const BuildEntry* find(std::string_view name) const;
    const BuildEntry* find(int position) const;
    const std::vector<BuildEntry>& entries() const { return entries_; }

  private:
    std::vector<BuildEntry> entries_;
};

}  // namespace engine
