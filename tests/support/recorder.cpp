/*
 * Collects engine log lines through a sink that holds `this`, so the destructor has to replace
 * that sink before the object goes.
 */
#include "support/recorder.h"

#include "platform/core/log.h"

namespace testing_support {

LogCapture::LogCapture() {
    engine::log::setSink(
        [this](engine::log::Level, std::string_view line, bool) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() { engine::log::setSink({}); }

bool LogCapture::contains(const std::string& part) const {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace testing_support
