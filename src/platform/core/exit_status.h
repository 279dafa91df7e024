// The process's exit statuses, one list for the engine and the game (README, "Exit status").
#pragma once

namespace engine {

// Plain ints underneath: they are what main() returns and what Runtime::quit takes.
enum ExitStatus : int {
    kExitDone = 0,
    kExitError = 1,           // any other failure, with a message (an output not written in full)
    kExitBadCommandLine = 2,  // an unknown option or scene, a value out of range, a bad script
    kExitScriptFailed = 3,    // a script's expect (or a click or wait-until it cannot meet) failed
};

}  // namespace engine
