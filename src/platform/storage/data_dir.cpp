#include "platform/storage/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/core/log.h"

namespace engine {
namespace {

// HOME can be missing (services, some launchers); the password database still knows the home.
std::filesystem::path homeDir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path defaultDataDir(std::string_view folder) {
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / folder;
    }
    const std::filesystem::path home = homeDir();
    if (home.empty()) {
        log::reportError("storage: no home folder found; saving under ./" + std::string(folder));
        return folder;
    }
    return home / ".local" / "share" / folder;
}

}  // namespace engine
