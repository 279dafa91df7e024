#include "app/game_app.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/register.h"
#include "app/adaptive_resolution.h"
#include "app/autoplay_switch.h"
#include "app/match_harness.h"
#include "app/run_files.h"
#include "app/run_stats.h"
#include "career/level_manager.h"
#include "legacy/register.h"
#include "match/autoplay_player.h"
#include "state/game_manager.h"
#include "match/register.h"
#include "state/preferences.h"
#include "state/settings.h"
#include "menu/store_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl_audio_backend.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_loader.h"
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

// Scripts are a few hundred lines; anything this large is the wrong file.
constexpr std::size_t kMaxScriptBytes = 4u << 20;

std::string sceneNames(const engine::BuildList& list) {
    std::vector<const engine::BuildEntry*> entries;
    for (const auto& e : list.entries()) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->position < b->position; });
    std::string names;
    for (const auto* e : entries) names += (names.empty() ? "" : ", ") + e->name;
    return names;
}

// How many levels the match scene lists: its objects are built (none of their code runs) and
// dropped again. 0 when it has no level manager; nullopt with `error` when it cannot be built.
std::optional<std::size_t> levelCount(engine::Runtime& rt, std::string& error) {
    const engine::BuildEntry* match = rt.buildList().find("GamePlay");
    if (!match) return 0;
    auto scene = engine::SceneLoader::fromFile(rt, match->file, error);
    if (!scene) return std::nullopt;
    for (const auto& o : scene->objects)
        if (const auto* manager = o->getComponent<LevelManager>()) return manager->Levels.size();
    return 0;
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

int run(const Options& options, std::chrono::steady_clock::time_point launch) {
    registerComponents();
    // A player's terminal shows what concerns the player; the game's diagnostics with --verbose.
    engine::log::setQuiet(!options.verbose);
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
    // The game's own options live in a second file beside the preferences.
    engine::KeyValueStore settingsStore(dataDir, "settings.json");
    Settings::attach(&settingsStore);
    struct Detach {
        ~Detach() {
            Settings::attach(nullptr);
            Preferences::attach(nullptr);
        }
    } detachPreferences;
    engine::PhysicsWorld::install(rt);
    engine::AudioSystem::install(rt, headless ? nullptr : engine::openDeviceAudio());

    // What the command line names is checked before a window opens or the host starts.
    if (!rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json")) return 1;
    if (!options.scene.empty() && !rt.buildList().find(options.scene)) {
        std::fprintf(stderr,
                     "tabletennis: --scene \"%s\" is not a scene of the game; the scenes are: %s\n",
                     options.scene.c_str(), sceneNames(rt.buildList()).c_str());
        return 2;
    }
    if (options.level) {
        std::string error;
        const auto levels = levelCount(rt, error);
        if (!levels) {
            std::fprintf(stderr, "tabletennis: cannot check --level: %s\n", error.c_str());
            return 1;
        }
        if (*levels > 0 && static_cast<std::size_t>(*options.level) > *levels) {
            std::fprintf(
                stderr,
                "tabletennis: --level %d is beyond the last level: the levels are 1 to %zu\n",
                *options.level, *levels);
            return 2;
        }
    }
    GameManager::Instance().Dificullity = options.difficulty;
    GameManager::Instance().pro = options.pro || Settings::Instance().pro();
    if (options.level) GameManager::Instance().CurrentLevel = *options.level;

    auto& autoplaySwitch = rt.setService(std::make_shared<AutoplaySwitch>());
    autoplaySwitch.on = options.autoplay;
    autoplaySwitch.still = options.stillPlayer;
    rt.addStage(&autoplaySwitch);
    std::unique_ptr<MatchHarness> harness;
    if (options.matches) {
        harness =
            std::make_unique<MatchHarness>(*options.matches, options.difficulty, options.seed);
        harness->setPlay(GameManager::Instance().pro, options.stillPlayer);
        rt.addStage(harness.get());
    }

    auto& input = rt.setService(std::make_shared<engine::Input>());
    engine::InputStage inputStage(input);
    rt.addStage(&inputStage);
    engine::installUi(rt);  // after the input stage: it reads this frame's pointer

    // A script that cannot be read or has a bad line is a bad command line: nothing has run yet.
    std::optional<engine::Script> parsedScript;
    if (!options.script.empty()) {
        std::string text;
        std::string error;
        if (!readInputFile(options.script, kMaxScriptBytes, text, error)) {
            std::fprintf(stderr, "tabletennis: --script: %s\n", error.c_str());
            return 2;
        }
        auto parsed = engine::parseScript(text, options.script, error, gameScriptCommands());
        if (!parsed) {
            std::fprintf(stderr, "tabletennis: %s\n", error.c_str());
            return 2;
        }
        parsedScript = std::move(parsed);
    }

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
    // After the window's events: the script's pointer is the one a frame ends with.
    engine::ScriptSource* script = nullptr;
    if (parsedScript)
        script =
            &inputStage.addSource(std::make_unique<engine::ScriptSource>(std::move(*parsedScript)));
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
    bool shot = false;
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
                    std::fprintf(stderr, "tabletennis: --screenshot: %s\n", error.c_str());
                    status = 1;
                }
                shot = true;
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
        std::fflush(stdout);
        std::string error;
        if (!options.report.empty() &&
            !writeOutputFile(options.report, report.toJson() + "\n", error)) {
            std::fprintf(stderr, "tabletennis: --report: %s\n", error.c_str());
            status = 1;
        }
    }
    if (rt.quitRequested() && rt.exitStatus() != 0 && !rt.quitMessage().empty())
        std::fprintf(stderr, "tabletennis: %s\n", rt.quitMessage().c_str());
    // A run stopped early (a signal, the game quitting) took no picture: not a success.
    if (shooting && !shot && rt.exitStatus() == 0) {
        std::fprintf(
            stderr,
            "tabletennis: --screenshot: the run ended before its last frame; %s not written\n",
            options.screenshot.c_str());
        status = 1;
    }
    if (std::string error; !desktopHost->closeLog(error)) {
        std::fprintf(stderr, "tabletennis: --host-log: %s\n", error.c_str());
        status = 1;
    }
    return rt.exitStatus() != 0 ? rt.exitStatus() : status;
}

}  // namespace app
