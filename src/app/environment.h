// The game's settings from the environment, all named TT_<NAME>. The older TABLETENNIS_<NAME>
// spellings of the first ones (ASSETS, CHANNEL, TRACE) are still read, after the new name, because
// scripts and notes out there use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// The value of TT_<name>, else of TABLETENNIS_<name>; nullopt when neither is set (an empty value
// counts as set: callers decide what an empty setting means).
std::optional<std::string> environment(std::string_view name);

}  // namespace app
