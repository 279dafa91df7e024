// Of everything ImGui would draw: a frame whose lists hash the same looks the same, so a window
// or canvas may leave it out and keep the picture shown. `uploads` counts texture uploads, which
// change what the same lists show.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace engine {

std::uint64_t hashDrawData(const ImDrawData* data, std::uint64_t uploads);

}  // namespace engine
