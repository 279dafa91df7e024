#include "platform/core/log.h"

#include <cstdio>

namespace engine::log {
namespace {
bool gEnabled = true;
Sink gSink;

void emit(Level level, std::string_view message, bool forced) {
    if (gSink) {
        gSink(level, message, forced);
        return;
    }
    std::FILE* out = level == Level::Info ? stdout : stderr;
    const char* prefix = level == Level::Error     ? "error: "
                         : level == Level::Warning ? "warning: "
                                                   : "";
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
void error(std::string_view message) {
    if (gEnabled) emit(Level::Error, message, false);
}
void reportError(std::string_view message) { emit(Level::Error, message, true); }
void setEnabled(bool on) { gEnabled = on; }
bool enabled() { return gEnabled; }
void setSink(Sink sink) { gSink = std::move(sink); }

}  // namespace engine::log
