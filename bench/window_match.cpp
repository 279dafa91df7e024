// The shipped match in a real window, the autoplay player against the computer, at a picture held
// fixed (the game's adaptive picture would move with the machine's load): prints the CPU time per
// drawn frame, the work time per frame and the peak RSS, and can save a screenshot. For comparing
// renderer changes on a software GL driver; not a test.
//
//   bench_window_match [--seconds S] [--size WxH] [--scale F] [--shadows off|hard|soft]
//                      [--uncapped] [--shot FILE] [--shot-at SECONDS] [--projected on|off]
//                      [--shot-pair PREFIX] [--frames N]
// --frames runs exactly N frames after the warm-up frames, each 1/60 s of game time, as fast as
// they come (for instruction counts under callgrind: two runs of different N, and the difference
// over the frames between them, leave the start-up out); --shot-at then counts game time, so two
// builds save the same frame.
// --shot-pair saves the same frame twice: PREFIX_map.png with every receiver reading the shadow
// map, PREFIX_projected.png with projected shadows on the flat, still receivers.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay_switch.h"
#include "app/components.h"
#include "app/game_app.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/host/desktop_host.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/window.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "state/preferences.h"
#include "state/settings.h"

namespace {

// The CPU time is user plus system time of the whole process, summed over its threads, so worker
// threads of a software GL driver count too. One reading means little by itself: main() takes one
// when measuring starts and one at the end, and uses the difference.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The kernel gives the peak as a line such as "VmHWM:   204800 kB". Skipping the six characters of
// the label leaves atof the number, and it stops at the unit: 204800 / 1024 gives 200 MB. Where
// the file or the line is missing, the result is 0.
double peakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0, shotAt = -1.0;
    int width = 800, height = 600;
    float scale = 1.0f;
    bool capped = true, projected = true, pair = false;
    long fixedFrames = -1;
    auto shadows = engine::GlRenderer::ShadowQuality::Soft;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--seconds" && more)
            seconds = std::atof(argv[++i]);
        else if (a == "--size" && more)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (a == "--scale" && more)
            scale = static_cast<float>(std::atof(argv[++i]));
        else if (a == "--shadows" && more) {
            const std::string q = argv[++i];
            shadows = q == "off"    ? engine::GlRenderer::ShadowQuality::Off
                      : q == "hard" ? engine::GlRenderer::ShadowQuality::Hard
                                    : engine::GlRenderer::ShadowQuality::Soft;
        } else if (a == "--uncapped")
            capped = false;
        else if (a == "--shot" && more)
            shot = argv[++i];
        else if (a == "--frames" && more)
            fixedFrames = std::atol(argv[++i]);
        else if (a == "--projected" && more)
            projected = std::strcmp(argv[++i], "off") != 0;
        else if (a == "--shot-pair" && more) {
            shot = argv[++i];
            pair = true;
        } else if (a == "--shot-at" && more)
            shotAt = std::atof(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: bench_window_match [--seconds S] [--size WxH] [--scale F] "
                         "[--shadows off|hard|soft] [--uncapped] [--shot FILE] "
                         "[--shot-at SECONDS] [--projected on|off] [--shot-pair PREFIX] "
                         "[--frames N]\n");
            return 2;
        }
    }
    if (!shot.empty() && (shotAt < 0.0 || shotAt > seconds - 0.2))
        shotAt = std::max(0.0, seconds - 0.2);

    app::registerComponents();
    engine::log::setQuiet(true);
    engine::Runtime rt({1, false});
    rt.setScreenSize({static_cast<float>(width), static_cast<float>(height)});
    rt.setAssetRoot(app::findAssetRoot());
    const auto data = std::filesystem::temp_directory_path() / "bench_window_match";
    std::filesystem::remove_all(data);
    engine::KeyValueStore store(data);
    engine::KeyValueStore settingsStore(data, "settings.json");
    Preferences::attach(&store);
    Settings::attach(&settingsStore);
    engine::PhysicsWorld::install(rt);
    engine::AudioSystem::install(rt, nullptr);
    if (!rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json")) return 1;
    auto& autoplay = rt.setService(std::make_shared<app::AutoplaySwitch>());
    autoplay.on = true;
    rt.addStage(&autoplay);
    auto& input = rt.setService(std::make_shared<engine::Input>());
    engine::InputStage inputStage(input);
    rt.addStage(&inputStage);
    engine::installUi(rt);
    engine::host::DesktopHostOptions hostOptions;
    auto host = std::make_shared<engine::host::DesktopHost>(hostOptions);
    std::string error;
    if (!host->open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::host::setBridge(host);
    engine::host::installHost(rt);

    int status = 0;
    {
        engine::Window window;
        if (!window.open({.title = "window match bench", .width = width, .height = height},
                         error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        engine::GlRenderer renderer(window.textures());
        if (!renderer.init(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        renderer.setRenderScale(scale);
        renderer.setShadowQuality(shadows);
        renderer.setShadowsFitThePicture(window.softwareRenderer());  // as the game does
        renderer.setProjectedShadows(projected);
        window.attach(rt, inputStage, &renderer);
        engine::Window* w = &window;
        engine::UiRenderer ui(
            engine::UiRenderer::Options{.textureId = [w](const engine::TextureRef& t) {
                return static_cast<ImTextureID>(w->textures().imguiId(t));
            }});
        window.addImGuiLayer(&ui);
        window.addImGuiLayer(host.get());
        if (!capped) rt.setTargetFrameRate(0);
        rt.loadScene("GamePlay");

        using Clock = std::chrono::steady_clock;
        const double warm = 2.0;  // start-up and shader compiles are left out
        std::vector<double> work;
        long drawn = 0, staticRedraws = 0, casters = 0;
        double cpu0 = 0.0;
        bool measuring = false, shotTaken = false;
        const auto start = Clock::now();
        auto last = start;
        constexpr long kWarmFrames = 120;  // the fixed-frame runs' start-up
        long frame = 0;
        if (fixedFrames >= 0) rt.setTargetFrameRate(0);
        while (!rt.quitRequested()) {
            const auto t0 = Clock::now();
            const double t = std::chrono::duration<double>(t0 - start).count();
            if (fixedFrames >= 0 ? frame >= kWarmFrames + fixedFrames : t >= warm + seconds) break;
            if (!measuring && (fixedFrames >= 0 ? frame >= kWarmFrames : t >= warm)) {
                measuring = true;
                cpu0 = cpuSeconds();
            }
            ++frame;
            rt.frame(fixedFrames >= 0
                         ? 1.0f / 60.0f
                         : std::min(0.1f, static_cast<float>(
                                              std::chrono::duration<double>(t0 - last).count())));
            last = t0;
            // With --frames the shot is taken by game time, so two builds shoot the same frame.
            const double shotClock =
                fixedFrames >= 0 ? static_cast<double>(frame - 1 - kWarmFrames) / 60.0 : t - warm;
            if (!shot.empty() && !shotTaken && shotClock >= shotAt) {
                shotTaken = true;
                const auto save = [&](const std::string& file) {
                    if (!window.screenshot(file, error)) {
                        std::fprintf(stderr, "screenshot: %s\n", error.c_str());
                        status = 1;
                    }
                };
                if (pair) {
                    // The same frame again (no time passes), the other way.
                    renderer.setProjectedShadows(true);
                    rt.frame(0.0f);
                    save(shot + "_projected.png");
                    window.present();
                    renderer.setProjectedShadows(false);
                    rt.frame(0.0f);
                    save(shot + "_map.png");
                    renderer.setProjectedShadows(projected);
                } else {
                    save(shot);
                }
            }
            const bool draws = window.needsRedraw();
            window.present();
            if (measuring) {
                work.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (draws) ++drawn;
                if (renderer.stats().staticShadowsDrawn) ++staticRedraws;
                casters += renderer.stats().shadowCasters;
            }
            window.waitForNextFrame(rt);
        }
        const double cpu = cpuSeconds() - cpu0;
        std::sort(work.begin(), work.end());
        const auto pct = [&](double p) {
            return work.empty()
                       ? 0.0
                       : work[std::min(work.size() - 1, static_cast<std::size_t>(p * work.size()))];
        };
        std::printf(
            "frames %zu drawn %ld over %.1f s: %.2f ms CPU per drawn frame, work p50 %.2f "
            "p99 %.2f ms, peak RSS %.1f MB; static shadows redrawn %ld times, %.1f shadow "
            "draws a frame\n",
            work.size(), drawn, seconds, drawn ? cpu * 1000.0 / drawn : 0.0, pct(0.5), pct(0.99),
            peakRssMb(), staticRedraws,
            drawn ? static_cast<double>(casters) / static_cast<double>(drawn) : 0.0);
        window.removeImGuiLayer(host.get());
        window.removeImGuiLayer(&ui);
        window.detach(rt, inputStage);
    }
    engine::host::setBridge(nullptr);
    Settings::attach(nullptr);
    Preferences::attach(nullptr);
    return status;
}
