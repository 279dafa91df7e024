// The F3 diagnostics overlay: frames per second, frame-time percentiles over the last two seconds
// and the physics step time, in a small translucent box that takes no input.
#pragma once

#include <optional>

#include "platform/render/frame_times.h"
#include "platform/render/imgui_layer.h"

namespace engine {

class Input;

class DiagnosticsOverlay final : public ImGuiLayer {
  public:
    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }

    // The last frame's work in milliseconds (input to present, without the wait for the cap), when
    // the loop measures it; shown beside the frame lengths.
    void addWorkSample(double ms);

    // Records the frame and toggles on F3; drawImGui calls it once a frame (headless tests too).
    void update(const Runtime& runtime, const Input* input);
    void drawImGui(Runtime& runtime, Vec2 windowSize) override;

    // Frame lengths, with the physics milliseconds as their values.
    const FrameTimes& frames() const { return frames_; }

  private:
    bool visible_ = false;
    FrameTimes frames_;
    FrameTimes work_;
    bool haveWork_ = false;
    double pendingWork_ = 0.0;
};

}  // namespace engine
