#include "app/game_app.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>

#include "ads/register.h"
#include "app/adaptive_resolution.h"
#include "app/autoplay_switch.h"
#include "app/match_harness.h"
#include "app/run_stats.h"
#include "career/level_manager.h"
#include "legacy/register.h"
#include "match/autoplay_player.h"
#include "match/game_manager.h"
#include "match/register.h"
#include "menu/preferences.h"
#include "menu/store_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_switch.h"
#include "platform/host/desktop_host.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/input/script.h"
#include "platform/input/script_source.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_textures.h"
#include "platform/render/particle_quads.h"
#include "platform/render/render_world.h"
#include "platform/render/window.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "util/register.h"

namespace app {
namespace {

volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

constexpr float kHeadlessFrame = 1.0f / 60.0f;

engine::ScriptStep autoplayOn(engine::ScriptContext& ctx) {
    if (auto* s = ctx.runtime().findService<AutoplaySwitch>()) s->set(ctx.runtime(), true);
    return engine::ScriptStep::Next;
}

engine::ScriptStep autoplayOff(engine::ScriptContext& ctx) {
    if (auto* s = ctx.runtime().findService<AutoplaySwitch>()) s->set(ctx.runtime(), false);
    return engine::ScriptStep::Next;
}

// The standard script commands and the game's own.
const engine::ScriptCommandTable& gameScriptCommands() {
    static const engine::ScriptCommandTable table = [] {
        engine::ScriptCommandTable t = engine::ScriptCommandTable::standard();
        t.add({"autoplay on", "autoplay on", {}, {}, autoplayOn});
        t.add({"autoplay off", "autoplay off", {}, {}, autoplayOff});
        return t;
    }();
    return table;
}

std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe.parent_path();
}

}  // namespace

std::filesystem::path findAssetRoot() {
    if (const char* env = std::getenv("TABLETENNIS_ASSETS"); env && *env) return env;
    std::error_code ec;
    const auto beside = executableDir() / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside;
    return std::filesystem::path(TT_SOURCE_DIR) / "assets";
}

void registerComponents() {
    engine::registerCoreComponents();
    engine::registerPhysicsComponents();
    engine::registerDrawingComponents();
    engine::registerAnimComponents();
    engine::registerAudioComponents();
    engine::registerUiComponents();
    registerMatchComponents();
    registerCareerComponents();
    registerMenuComponents();
    registerAdsComponents();
    registerLegacyComponents();
    registerUtilComponents();
    engine::registerParticleComponents();
}

int run(const Options& options, std::chrono::steady_clock::time_point launch) {
    registerComponents();
    const bool headless = options.headless;
    RunStats stats(launch);

    engine::Runtime rt({options.seed, headless});
    rt.setScreenSize({static_cast<float>(options.width), static_cast<float>(options.height)});
    rt.setAssetRoot(findAssetRoot());

    const std::filesystem::path dataDir =
        options.dataDir.empty() ? engine::defaultDataDir() : std::filesystem::path(options.dataDir);
    auto& store = rt.setService(std::make_shared<engine::KeyValueStore>(dataDir));
    // The saved preferences are the store's one user; they let go of it before the runtime ends.
    Preferences::attach(&store);
    struct Detach {
        ~Detach() { Preferences::attach(nullptr); }
    } detachPreferences;
    engine::PhysicsWorld::install(rt);
    engine::AudioSystem::install(rt, headless ? nullptr : engine::openDeviceAudio());
    GameManager::Instance().Dificullity = options.difficulty;
    if (options.level) GameManager::Instance().CurrentLevel = *options.level;

    auto& autoplaySwitch = rt.setService(std::make_shared<AutoplaySwitch>());
    autoplaySwitch.on = options.autoplay;
    rt.addStage(&autoplaySwitch);
    std::unique_ptr<MatchHarness> harness;
    if (options.matches) {
        harness =
            std::make_unique<MatchHarness>(*options.matches, options.difficulty, options.seed);
        rt.addStage(harness.get());
    }

    auto& input = rt.setService(std::make_shared<engine::Input>());
    engine::InputStage inputStage(input);
    rt.addStage(&inputStage);
    engine::installUi(rt);  // after the input stage: it reads this frame's pointer

    // The desktop host activity. The environment stands for the host's own setting, so any text
    // passes from there: the router ignores one that names no channel.
    engine::host::DesktopHostOptions hostOptions;
    hostOptions.platformName = options.channel;
    if (const char* env = std::getenv("TABLETENNIS_CHANNEL"); !hostOptions.platformName && env)
        hostOptions.platformName = std::string(env);
    hostOptions.headless = headless;
    hostOptions.autoReward = options.adsAutoReward;
    hostOptions.logFile = options.hostLog;
    auto desktopHost = std::make_shared<engine::host::DesktopHost>(hostOptions);
    if (std::string error; !desktopHost->open(error)) {
        std::fprintf(stderr, "tabletennis: %s\n", error.c_str());
        return 1;
    }
    engine::host::setBridge(desktopHost);
    engine::host::installHost(rt);
    // The host goes before the runtime: a router's last calls still find it, none come later.
    struct HostReset {
        ~HostReset() {
            engine::host::setBridge(nullptr);
            engine::host::clearPending();
        }
    } hostReset;

    // The window, its renderer and its ImGui layers (none of it headless).
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<AdaptiveResolution> adaptive;
    std::unique_ptr<engine::UiRenderer> uiRenderer;
    engine::DiagnosticsOverlay overlay;
    if (!headless) {
        window = std::make_unique<engine::Window>();
        engine::WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        std::string error;
        if (!window->open(wo, error)) {
            std::fprintf(
                stderr,
                "tabletennis: cannot open the window: %s (use --headless without a display)\n",
                error.c_str());
            return 1;
        }
        renderer = std::make_unique<engine::GlRenderer>(window->textures());
        if (!renderer->init(error)) {
            std::fprintf(stderr, "tabletennis: cannot start the renderer: %s\n", error.c_str());
            return 1;
        }
        window->attach(rt, inputStage, renderer.get());
        adaptive = std::make_unique<AdaptiveResolution>(*renderer);
        engine::Window* w = window.get();
        uiRenderer = std::make_unique<engine::UiRenderer>(
            engine::UiRenderer::Options{.textureId = [w](const engine::TextureRef& t) {
                return static_cast<ImTextureID>(w->textures().imguiId(t));
            }});
        window->addImGuiLayer(uiRenderer.get());
        window->addImGuiLayer(&overlay);
        window->addImGuiLayer(desktopHost.get());  // last: the advertisement cards cover the game
    }
    engine::ScriptSource* script = nullptr;
    if (!options.script.empty()) {
        std::string error;
        auto parsed = engine::loadScript(options.script, error, gameScriptCommands());
        if (!parsed) {
            std::fprintf(stderr, "tabletennis: %s\n", error.c_str());
            return 3;
        }
        script = &inputStage.addSource(std::make_unique<engine::ScriptSource>(std::move(*parsed)));
    }

    if (!rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json")) return 1;
    // A plain start opens the main menu, the first scene of the build list; a demo or a run of
    // matches by the autoplay player goes straight to the match.
    std::string first = options.scene;
    if (first.empty() && (options.autoplay || options.matches)) first = "GamePlay";
    const bool started = !first.empty() ? rt.loadScene(first) : rt.loadScene(0);
    if (!started || rt.scenesLoaded() == 0) {
        std::fprintf(stderr, "tabletennis: could not start scene \"%s\"\n",
                     first.empty() ? "(build position 0)" : first.c_str());
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const bool limited = options.frames || options.seconds;
    const bool shooting = !options.screenshot.empty();
    long long frames = 0;
    auto last = std::chrono::steady_clock::now();
    int status = 0;
    while (!rt.quitRequested() && !gStop) {
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && rt.time().unscaledTime + 1e-9 >= *options.seconds) break;
        const auto start = std::chrono::steady_clock::now();
        const float real =
            headless ? kHeadlessFrame
                     : static_cast<float>(std::chrono::duration<double>(start - last).count());
        last = start;
        rt.frame(frames == 0 && !headless ? 1.0f / 60.0f : real);
        ++frames;
        // A run with a script and no limit lasts as long as the script (a window stays open).
        const bool scriptDone = script && !limited && script->finished();
        const bool lastFrame =
            (options.frames && frames >= *options.frames) || (scriptDone && (headless || shooting));
        if (window) {
            if (shooting && lastFrame) {
                std::string error;
                if (!window->screenshot(options.screenshot, error)) {
                    std::fprintf(stderr, "tabletennis: screenshot: %s\n", error.c_str());
                    status = 1;
                }
            }
            window->present();
        }
        const double workMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        stats.addFrame(workMs);
        overlay.addWorkSample(workMs);
        if (adaptive && rt.time().targetFrameRate > 0)
            adaptive->frameDone(workMs, 1000.0 / rt.time().targetFrameRate);
        if (frames == 1) stats.firstFrameDone();
        if (scriptDone && (headless || shooting)) break;
        if (harness && harness->done()) break;
        if (window) window->waitForNextFrame(rt);
    }
    if (!options.stats.empty()) {
        std::string error;
        if (!stats.write(options.stats, error)) {
            std::fprintf(stderr, "tabletennis: --stats: %s\n", error.c_str());
            status = 1;
        }
    }
    if (window) {
        window->detach(rt, inputStage);
        if (uiRenderer) window->removeImGuiLayer(uiRenderer.get());
        window->removeImGuiLayer(&overlay);
        window->removeImGuiLayer(desktopHost.get());
    }
    if (harness) {
        const MatchReport report = harness->finish(rt);
        std::printf("%s\n", report.summary().c_str());
        if (!options.report.empty()) {
            std::ofstream out(options.report);
            out << report.toJson() << "\n";
            if (!out) {
                std::fprintf(stderr, "tabletennis: cannot write the report %s\n",
                             options.report.c_str());
                return 1;
            }
        }
    }
    if (rt.quitRequested() && rt.exitStatus() != 0 && !rt.quitMessage().empty())
        std::fprintf(stderr, "tabletennis: %s\n", rt.quitMessage().c_str());
    return rt.exitStatus() != 0 ? rt.exitStatus() : status;
}

}  // namespace app
