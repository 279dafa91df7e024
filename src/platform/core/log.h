// The one process-wide log. The game can switch its diagnostics off; errors (reportError) are
// never switched off, because losing them silently hides broken files, scenes and drivers.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::log {

enum class Level { Info, Warning, Error };

// Diagnostics (the game's own lines among them); dropped while the log is switched off.
void info(std::string_view message);
void warning(std::string_view message);

// Errors: scene data, storage, routines that throw, messages that reach nobody, shaders and the
// driver. Always written, whatever either switch says.
void reportError(std::string_view message);

void setEnabled(bool on);
bool enabled();

// Quiet: without a sink, only errors reach the terminal; the diagnostics still pass the switch
// and reach a sink. Off by default (tools and tests see every line); the game binary is
// quiet unless --verbose, so a player's terminal shows only what concerns the player.
void setQuiet(bool on);
bool quiet();

// Replaces where lines go (tests capture them); an empty function restores standard output/error.
// `forced` is true for reportError lines.
using Sink = std::function<void(Level, std::string_view, bool forced)>;
void setSink(Sink sink);

}  // namespace engine::log
