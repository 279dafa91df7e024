/*
 * Compares a text fingerprint of the save folder with the previous one and asks the page to sync
 * when they differ.
 */
#include "platform/web/web_saves.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine::web {

std::string SaveSync::signature(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::string> rows;
    // With the error code, a folder that can't be opened gives no rows instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) != 0) continue;
        // A replaced file is a new node even within the same millisecond.
        rows.push_back(entry.path().filename().string() + ":" + std::to_string(st.st_ino) + ":" +
                       std::to_string(st.st_size) + ":" + std::to_string(st.st_mtime));
    }
    // Directory order is unspecified; sorting keeps an unchanged folder's signature equal.
    std::sort(rows.begin(), rows.end());
    std::string s;
    for (const auto& r : rows) s += r + "\n";
    return s;
}

void SaveSync::check() {
    std::string now = signature(folder_);
    if (now == last_) return;
    last_ = std::move(now);
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.ttSyncSaves) Module.ttSyncSaves();
    });
#endif
}

}  // namespace engine::web
