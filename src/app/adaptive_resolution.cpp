#include "app/adaptive_resolution.h"

#include <algorithm>

#include "platform/render/gl_renderer.h"

namespace app {

void AdaptiveResolution::frameDone(double workMs, double budgetMs) {
    if (settle_ > 0) {
        --settle_;
        return;
    }
    samples_[static_cast<std::size_t>(count_++)] = workMs;
    if (count_ < kWindow) return;
    count_ = 0;
    // The 80th percentile: a few slow frames (a busy machine) do not lower the picture at once.
    std::array<double, kWindow> sorted = samples_;
    std::sort(sorted.begin(), sorted.end());
    const double p80 = sorted[kWindow * 8 / 10];
    const float scale = renderer_.renderScale();
    float next = scale;
    if (p80 > budgetMs * 0.85 && scale > 0.5f)
        next = std::max(0.5f, scale - 0.125f);
    else if (p80 < budgetMs * 0.5 && scale < 1.0f)
        next = std::min(1.0f, scale + 0.125f);
    if (next != scale) {
        renderer_.setRenderScale(next);
        settle_ = 20;
    }
}

}  // namespace app
