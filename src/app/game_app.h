// Sets up the runtime for the game (assets, build list, saves, input, script) and runs its loop.
#pragma once

#include <chrono>
#include <filesystem>

#include "app/command_line.h"
#include "app/components.h"

namespace app {

// Where the game's assets are: $TT_ASSETS, else "assets" beside the binary, else the
// source tree's (a developer build).
std::filesystem::path findAssetRoot();

// Runs the game until it quits or a limit of the options is reached; returns the exit status.
int run(const Options& options, std::chrono::steady_clock::time_point launch);

}  // namespace app
