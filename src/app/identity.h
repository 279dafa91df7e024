// What the game calls itself where the engine asks: the title and the saves' folder.
#pragma once

#include <string_view>

namespace app {

// The catalogue key of the game's name (window and page title).
inline constexpr const char* kTitle = "Table Tennis";

// The folder under the user's data folder that holds the saves (kept: players' saves are there).
inline constexpr std::string_view kDataFolder = "tabletennis";

}  // namespace app
