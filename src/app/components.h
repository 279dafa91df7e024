// Every component type that scene files may name, registered in one place for each entry point
// (the desktop binary, the browser build, tests and benchmarks that load the game's scenes).
#pragma once

namespace app {

// Registers them all; registering twice changes nothing.
void registerComponents();

}  // namespace app
