// Where the game keeps its saves on this machine.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// $XDG_DATA_HOME/<folder> when that is set and absolute, else $HOME/.local/share/<folder>.
std::filesystem::path defaultDataDir(std::string_view folder);

}  // namespace engine
