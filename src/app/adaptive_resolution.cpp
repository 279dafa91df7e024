#include "app/adaptive_resolution.h"

#include <algorithm>

namespace app {

void AdaptiveResolution::frameDone(double workMs, double budgetMs, double cpuMs) {
    if (mode_ != Mode::Automatic) return;
    if (settle_ > 0) {
        --settle_;
        return;
    }
    const bool settled = held_ >= kSettledJudgements;
    const double cpuShare = cpuMs / kCpuShare * (settled ? kDownLine / kSettledCpuLine : 1.0);
    samples_[static_cast<std::size_t>(count_++)] = std::max(workMs, cpuShare);
    // The first judgement comes sooner: until then the starting picture's late frames pile up.
    const int window = judged_ ? kWindow : kFirstWindow;
    if (count_ < window) return;
    count_ = 0;
    judged_ = true;
    // The 80th percentile: a few slow frames (a busy machine) do not lower the picture at once.
    std::array<double, kWindow> sorted = samples_;
    std::sort(sorted.begin(), sorted.begin() + window);
    const double p80 = sorted[static_cast<std::size_t>(window * 8 / 10)];
    int next = step_;
    if (p80 > budgetMs * kDownLine) {
        next = std::min(kSteps - 1, step_ + (p80 > budgetMs * 1.5 ? 2 : 1));  // far over: faster
        // A picture stepped up to that could not be held is not tried again.
        if (next != step_ && cameUp_ && !settled) highestAllowed_ = step_ + 1;
    } else if (p80 < budgetMs * kUpLine && step_ > highestAllowed_) {
        next = step_ - 1;
    }
    if (next == step_) {
        ++held_;
        return;
    }
    cameUp_ = next < step_;
    goTo(next);
}

void AdaptiveResolution::goTo(int step) {
    if (step == step_) return;
    step_ = step;
    held_ = 0;
    if (apply_) apply_(pictureAt(step_));
    settle_ = 10;
}

void AdaptiveResolution::setMode(Mode mode) {
    mode_ = mode;
    // Automatic judges afresh: samples taken under another picture say nothing of this one.
    count_ = 0;
    settle_ = 10;
    held_ = 0;
    cameUp_ = false;
    highestAllowed_ = 0;
    if (mode == Mode::Low) goTo(kSteps - 1);
    if (mode == Mode::High) goTo(0);
}

int AdaptiveResolution::startingStep(bool softwareRenderer, int cores, long pixels) {
    if (!softwareRenderer || pixels <= 0) return 0;
    // Its raster threads use at most four cores (see the window's raster threads).
    const double perCore = static_cast<double>(pixels) / std::clamp(cores, 1, 4);
    int step = 0;
    for (; step < kLastScaleStep; ++step) {
        const float scale = pictureAt(step).renderScale;
        if (perCore * scale * scale <= kPixelsPerCore) break;
    }
    return step;
}

AdaptiveResolution::Picture AdaptiveResolution::pictureAt(int step) {
    using Q = engine::GlRenderer::ShadowQuality;
    Picture p;
    p.renderScale = 1.0f - 0.125f * static_cast<float>(std::clamp(step, 0, kLastScaleStep));
    p.shadows = step >= 6 ? Q::Off : step == 5 ? Q::Hard : Q::Soft;
    return p;
}

AdaptiveResolution::AdaptiveResolution(engine::GlRenderer& renderer)
    : AdaptiveResolution([&renderer](const Picture& p) {
          renderer.setRenderScale(p.renderScale);
          renderer.setShadowQuality(p.shadows);
      }) {}

}  // namespace app
