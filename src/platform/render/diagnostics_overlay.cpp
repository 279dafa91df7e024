#include "platform/render/diagnostics_overlay.h"

#include <imgui.h>

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace engine {

void DiagnosticsOverlay::addWorkSample(double ms) {
    haveWork_ = true;
    pendingWork_ = ms;
}

void DiagnosticsOverlay::update(const Runtime& runtime, const Input* input) {
    if (input && input->getKeyDown(Key::F3)) visible_ = !visible_;
    const double seconds = runtime.time().unscaledDeltaTime;
    frames_.add(seconds, runtime.lastPhysicsMs());
    // Stored with the frame's length so that both records cover the same span. Without a new
    // sample, the previous one is recorded again.
    if (haveWork_) work_.add(seconds, pendingWork_);
}

void DiagnosticsOverlay::drawImGui(Runtime& runtime, Vec2) {
    update(runtime, runtime.findService<Input>());
    if (!visible_) return;
    // At the right edge's middle, clear of the score bar along the top, the tip cards at the
    // left and the banner along the bottom; at the UI's point size, so that a phone's dense
    // screen does not shrink it to a few pixels.
    const float points = std::max(1.0f, runtime.pixelsPerPoint());
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - 10.0f * points, display.y * 0.5f), ImGuiCond_Always,
                            ImVec2(1.0f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.55f);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##diagnostics", nullptr, flags)) {
        ImGui::SetWindowFontScale(points);
        ImGui::Text("%.0f fps", frames_.fps());
        ImGui::Text("frame  p50 %5.2f ms  p99 %5.2f ms", frames_.frameMsPercentile(50),
                    frames_.frameMsPercentile(99));
        if (haveWork_)
            ImGui::Text("work   p50 %5.2f ms  p99 %5.2f ms", work_.percentile(50),
                        work_.percentile(99));
        ImGui::Text("physics %5.2f ms  (p99 %5.2f)", runtime.lastPhysicsMs(),
                    frames_.percentile(99));
    }
    ImGui::End();
}

}  // namespace engine
