// Something that draws with Dear ImGui inside the window's frame (the UI widgets, the diagnostics
// overlay, the desktop host's advertisement cards). The window owns the ImGui context and calls
// every layer between NewFrame and Render, in the order they were added.
#pragma once

#include "platform/core/math.h"

namespace engine {

class Runtime;

class ImGuiLayer {
  public:
    virtual ~ImGuiLayer() = default;
    // Draw this frame's widgets; `windowSize` is the drawable size in pixels.
    virtual void drawImGui(Runtime& runtime, Vec2 windowSize) = 0;
};

}  // namespace engine
