// Where the game keeps its saves on this machine.
#pragma once

#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/tabletennis when that is set and absolute, else $HOME/.local/share/tabletennis.
std::filesystem::path defaultDataDir();

}  // namespace engine
