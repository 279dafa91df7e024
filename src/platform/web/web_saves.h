// Saves in the browser: the save folder is a mount of the browser's IndexedDB (mounted and read
// before the game starts, see web_pre.js). The store writes files there as on the desktop; after
// each frame in which anything in the folder changed (a save, a damaged file set aside) the folder
// is written through to IndexedDB, so a reload finds it.
#pragma once

#include <filesystem>
#include <string>

namespace engine::web {

// Where the page mounts its IndexedDB; the game's data folder lies inside it.
inline constexpr const char* kSaveMount = "/data";

class SaveSync {
  public:
    // Takes the folder as it is now (as read from IndexedDB) as written already.
    explicit SaveSync(std::filesystem::path folder)
        : folder_(std::move(folder)), last_(signature(folder_)) {}
    // Writes the folder through when it changed since the last call. Cheap when nothing changed.
    void check();
    // What the folder held at the last check: names, nodes, sizes and times.
    static std::string signature(const std::filesystem::path& folder);

  private:
    std::filesystem::path folder_;
    std::string last_;
};

}  // namespace engine::web
