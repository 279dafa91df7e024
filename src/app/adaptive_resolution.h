// Keeps the frame rate on slow machines (Mesa's software renderer on two cores): when the frames'
// work runs long, the 3D scene is drawn at a lower resolution (the UI stays sharp), then with
// cheaper and at last without the light's shadows (the ball's own shadow stays), and all of it
// comes back, in the opposite order, when there is time to spare.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/render/gl_renderer.h"

namespace app {

class AdaptiveResolution {
  public:
    struct Picture {
        float renderScale = 1.0f;
        engine::GlRenderer::ShadowQuality shadows = engine::GlRenderer::ShadowQuality::Soft;
        bool operator==(const Picture&) const = default;
    };
    // Automatic follows the frame times; Low and High hold the cheapest and the best picture.
    enum class Mode { Automatic, Low, High };

    // The steps from the best picture (0) to the cheapest (kSteps - 1): render scale 1 down to 0.5
    // by eighths, then hard shadows, then none.
    static constexpr int kSteps = 7;
    static constexpr int kLastScaleStep = 4;  // half the resolution; later steps change shadows
    static Picture pictureAt(int step);

    // `apply` puts a new picture in place (on the renderer); it is called on each change only.
    explicit AdaptiveResolution(std::function<void(const Picture&)> apply)
        : apply_(std::move(apply)) {}
    // Drives `renderer` itself.
    explicit AdaptiveResolution(engine::GlRenderer& renderer);
    // After every frame: that frame's work in milliseconds (wall time), the budget of one frame,
    // and the CPU time the whole process spent on it, all threads together (0: not measured).
    // A frame costs its wall time or its CPU time shared over kCpuShare cores, whichever is more:
    // a software renderer's threads can hold the frame rate while burning several cores, which a
    // player pays for in battery and heat. Judged every 20 frames by their 80th percentile: over
    // 85 % of the budget is a step down (two when over 150 %, so a slow machine finds its picture
    // within two seconds), under half a step up; the first judgement, after the start's
    // kStartFrames, takes only 10. Nothing in the fixed modes.
    //
    // A margin keeps the decision from flipping on a machine whose frames' CPU time lands near
    // the line (many cores at 1280x720): once a picture has held for kSettledJudgements, the CPU
    // time counts against kSettledCpuLine of the budget instead (the wall time keeps its line, so
    // frames that really run late still step down); and a picture stepped up to that cannot be
    // held for kSettledJudgements is not tried again.
    void frameDone(double workMs, double budgetMs, double cpuMs = 0.0);
    static constexpr double kCpuShare = 2.0;
    static constexpr double kDownLine = 0.85;        // of the budget
    static constexpr double kSettledCpuLine = 0.95;  // the CPU share's, once a picture has held
    static constexpr double kUpLine = 0.5;
    static constexpr int kSettledJudgements = 3;
    int step() const { return step_; }

    // Where Automatic starts: on a software renderer, the render scale whose pixels the cores can
    // shade in a frame (the full picture on a GPU). Finding it by frame times alone takes a couple
    // of seconds of late frames; from here the frame times only fine-tune it.
    static int startingStep(bool softwareRenderer, int cores, long pixels);
    // About the lit pixels one core shades at 60 fps beside the rest of a frame's work (measured on
    // a desktop core with Mesa's software renderer).
    static constexpr double kPixelsPerCore = 250000.0;
    // Puts that step's picture in place, as a judgement would.
    void startAt(int step) {
        goTo(std::clamp(step, 0, kSteps - 1));
        settle_ = kStartFrames;
    }
    // A new scene: its first frames build its objects and compile the shaders its looks need,
    // which says nothing of what the picture costs, so they are left out as the run's first are
    // (a judgement that caught them stepped down a picture the machine then held, and on a
    // machine whose frames sit well over half the budget it never came back up).
    static constexpr int kStartFrames = 30;
    // Called each frame with the scene shown: a change of name is a new scene.
    void followScene(std::string_view name) {
        if (name == scene_) return;
        scene_ = name;
        settle_ = std::max(settle_, kStartFrames);
        count_ = 0;
    }

    // A fixed mode puts its picture in place now; Automatic goes on from the picture shown.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }

  private:
    static constexpr int kWindow = 20;
    static constexpr int kFirstWindow = 10;
    std::function<void(const Picture&)> apply_;
    std::array<double, kWindow> samples_{};
    int count_ = 0;
    std::string scene_;          // the scene the judgements are about
    int settle_ = kStartFrames;  // frames to wait before judging (start-up, after each change)
    bool judged_ = false;
    int step_ = 0;
    int held_ = 0;            // judgements the current picture has held
    bool cameUp_ = false;     // the current picture was reached by a step up
    int highestAllowed_ = 0;  // the best picture (lowest step) a step up may go back to
    Mode mode_ = Mode::Automatic;
    void goTo(int step);
};

}  // namespace app
