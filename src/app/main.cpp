#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_app.h"
#include "platform/core/exit_status.h"

int main(int argc, char** argv) {
    const auto launch = std::chrono::steady_clock::now();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tabletennis: %s\n%s", parsed.error.c_str(), app::usage().c_str());
        return engine::kExitBadCommandLine;
    }
    if (parsed.options.help) {
        std::fputs(app::usage().c_str(), stdout);
        return engine::kExitDone;
    }
    return app::run(parsed.options, launch);
}
