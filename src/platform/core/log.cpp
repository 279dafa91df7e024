#include "platform/core/log.h"

#include <cstdio>

namespace engine::log {
namespace {
bool gEnabled = true;
bool gQuiet = false;
Sink gSink;

// "scene error: ..." already says what it is; an "error: " in front would say it twice.
bool namesItselfAnError(std::string_view message) {
    // Only the text before the first ": " counts: "scene error: bad key" matches, "menu.json:
    // error" does not.
    const auto colon = message.find(": ");
    return colon != std::string_view::npos && message.substr(0, colon).ends_with("error");
}

void emit(Level level, std::string_view message, bool forced) {
    if (gSink) {
        gSink(level, message, forced);
        return;
    }
    if (gQuiet && !forced) return;
    std::FILE* out = level == Level::Info ? stdout : stderr;
    const char* prefix = level == Level::Warning                                 ? "warning: "
                         : level == Level::Error && !namesItselfAnError(message) ? "error: "
                                                                                 : "";
    // A string_view need not end in a null character, so the length is passed explicitly.
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    if (level != Level::Info) std::fflush(out);
}
}  // namespace

void info(std::string_view message) {
    if (gEnabled) emit(Level::Info, message, false);
}
void warning(std::string_view message) {
    if (gEnabled) emit(Level::Warning, message, false);
}
void reportError(std::string_view message) { emit(Level::Error, message, true); }
void setEnabled(bool on) { gEnabled = on; }
bool enabled() { return gEnabled; }
void setQuiet(bool on) { gQuiet = on; }
bool quiet() { return gQuiet; }
void setSink(Sink sink) { gSink = std::move(sink); }

}  // namespace engine::log
