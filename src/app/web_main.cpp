// The browser's entry point: the same runtime, scenes and components as the desktop game, on the
// web backend (canvas, WebGL 2, touch, Web Audio, IndexedDB, the page's host). The page hands in
// the command line (the same options as the desktop's; see tools/web/page/index.html) and the
// browser's animation frames drive the frames.
#include <emscripten/emscripten.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/register.h"
#include "app/adaptive_resolution.h"
#include "app/autoplay_switch.h"
#include "app/command_line.h"
#include "app/components.h"
#include "app/run_files.h"
#include "career/level_manager.h"
#include "legacy/register.h"
#include "state/game_manager.h"
#include "match/register.h"
#include "state/preferences.h"
#include "menu/store_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_switch.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/input/script.h"
#include "platform/input/script_source.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/particle_quads.h"
#include "platform/render/render_world.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_system.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_host.h"
#include "platform/web/web_saves.h"
#include "util/register.h"

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
constexpr std::size_t kMaxScriptBytes = 4u << 20;

engine::ScriptStep autoplayOn(engine::ScriptContext& ctx) {
    if (auto* s = ctx.runtime().findService<app::AutoplaySwitch>()) s->set(ctx.runtime(), true);
    return engine::ScriptStep::Next;
}

engine::ScriptStep autoplayOff(engine::ScriptContext& ctx) {
    if (auto* s = ctx.runtime().findService<app::AutoplaySwitch>()) s->set(ctx.runtime(), false);
    return engine::ScriptStep::Next;
}

const engine::ScriptCommandTable& gameScriptCommands() {
    static const engine::ScriptCommandTable table = [] {
        engine::ScriptCommandTable t = engine::ScriptCommandTable::standard();
        t.add({"autoplay on", "autoplay on", {}, {}, autoplayOn});
        t.add({"autoplay off", "autoplay off", {}, {}, autoplayOff});
        return t;
    }();
    return table;
}

// Everything one game in the page holds, in the order it is built (and the reverse of its end).
struct WebGame {
    app::Options options;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::web::SaveSync> saves;
    std::shared_ptr<app::AutoplaySwitch> autoplay;
    std::unique_ptr<engine::InputStage> inputStage;
    engine::ScriptSource* script = nullptr;
    std::shared_ptr<engine::web::WebHost> host;
    std::unique_ptr<engine::web::Canvas> canvas;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<app::AdaptiveResolution> adaptive;
    std::unique_ptr<engine::UiRenderer> uiRenderer;
    engine::DiagnosticsOverlay overlay;
    int framesPerDraw = 1;  // a test hook: more frames of fixed time per animation frame
    long long frames = 0;
    double last = 0.0;
    bool ended = false;
};

WebGame* gGame = nullptr;

EM_JS(void, ttOnFrame, (double frame, double workMs), {
    if (Module.ttOnFrame) Module.ttOnFrame(frame, workMs);
});

EM_JS(void, ttOnEnd, (int status, const char* message), {
    if (Module.ttOnEnd) Module.ttOnEnd(status, UTF8ToString(message));
});

EM_JS(void, ttOnError, (const char* message), {
    if (Module.ttOnError) Module.ttOnError(UTF8ToString(message));
});

EM_JS(int, ttFramesPerDraw, (), { return Module.ttFramesPerDraw | 0; });

void end(WebGame& g) {
    if (g.ended) return;
    g.ended = true;
    emscripten_cancel_main_loop();
    if (g.saves) g.saves->check();
    const engine::Runtime& rt = *g.rt;
    ttOnEnd(rt.exitStatus(), rt.quitMessage().c_str());
}

void frame(void* arg) {
    WebGame& g = *static_cast<WebGame*>(arg);
    if (g.ended) return;
    const double now = emscripten_get_now();
    const double start = now;
    const bool fixed = g.framesPerDraw > 1;
    float real = g.frames == 0 ? kFixedFrame : static_cast<float>((now - g.last) / 1000.0);
    g.last = now;
    for (int i = 0; i < g.framesPerDraw && !g.rt->quitRequested(); ++i) {
        g.rt->frame(fixed ? kFixedFrame : real);
        ++g.frames;
    }
    g.saves->check();
    const double workMs = emscripten_get_now() - start;
    g.overlay.addWorkSample(workMs);
    if (g.adaptive && g.rt->time().targetFrameRate > 0 && !fixed)
        g.adaptive->frameDone(workMs, 1000.0 / g.rt->time().targetFrameRate);
    ttOnFrame(static_cast<double>(g.frames), workMs);
    if (g.rt->quitRequested()) end(g);
}

// Builds the game; an error message (shown by the page) when it cannot start.
std::string start(WebGame& g) {
    app::registerComponents();
    const app::Options& o = g.options;
    engine::log::setQuiet(!o.verbose);
    g.rt = std::make_unique<engine::Runtime>(engine::Runtime::Options{o.seed, false});
    engine::Runtime& rt = *g.rt;
    rt.setScreenSize({static_cast<float>(o.width), static_cast<float>(o.height)});
    rt.setAssetRoot("/assets");

    const std::filesystem::path dataDir =
        std::filesystem::path(engine::web::kSaveMount) / "tabletennis";
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    g.saves = std::make_unique<engine::web::SaveSync>(dataDir);
    auto& store = rt.setService(std::make_shared<engine::KeyValueStore>(dataDir));
    Preferences::attach(&store);
    engine::PhysicsWorld::install(rt);
    std::unique_ptr<engine::AudioBackend> audio = engine::web::WebAudioBackend::open();
    engine::AudioSystem::install(rt, std::move(audio));

    if (!rt.loadBuildList(rt.assetRoot() / "scenes" / "build.json"))
        return "the scenes' build list cannot be read";
    if (!o.scene.empty() && !rt.buildList().find(o.scene))
        return "\"" + o.scene + "\" is not a scene of the game";
    GameManager::Instance().Dificullity = o.difficulty;
    if (o.level) GameManager::Instance().CurrentLevel = *o.level;

    g.autoplay = std::make_shared<app::AutoplaySwitch>();
    rt.setService(g.autoplay);
    g.autoplay->on = o.autoplay;
    rt.addStage(g.autoplay.get());

    auto& input = rt.setService(std::make_shared<engine::Input>());
    g.inputStage = std::make_unique<engine::InputStage>(input);
    rt.addStage(g.inputStage.get());
    engine::installUi(rt);

    std::optional<engine::Script> parsed;
    if (!o.script.empty()) {
        std::string text, error;
        if (!app::readInputFile(o.script, kMaxScriptBytes, text, error)) return error;
        parsed = engine::parseScript(text, o.script, error, gameScriptCommands());
        if (!parsed) return error;
    }

    g.host = std::make_shared<engine::web::WebHost>(o.channel);
    engine::host::setBridge(g.host);
    engine::host::installHost(rt);

    g.canvas = std::make_unique<engine::web::Canvas>();
    std::string error;
    if (!g.canvas->open(error)) return error;
    g.renderer = std::make_unique<engine::GlRenderer>(g.canvas->textures());
    if (!g.renderer->init(error)) return "cannot start the renderer: " + error;
    g.canvas->attach(rt, *g.inputStage, g.renderer.get());
    g.adaptive = std::make_unique<app::AdaptiveResolution>(*g.renderer);
    engine::web::Canvas* c = g.canvas.get();
    g.uiRenderer = std::make_unique<engine::UiRenderer>(
        engine::UiRenderer::Options{.textureId = [c](const engine::TextureRef& t) {
            return static_cast<ImTextureID>(c->textures().imguiId(t));
        }});
    g.canvas->addImGuiLayer(g.uiRenderer.get());
    g.canvas->addImGuiLayer(&g.overlay);
    if (parsed)
        g.script =
            &g.inputStage->addSource(std::make_unique<engine::ScriptSource>(std::move(*parsed)));

    std::string first = o.scene;
    if (first.empty() && o.autoplay) first = "GamePlay";
    const bool started = !first.empty() ? rt.loadScene(first) : rt.loadScene(0);
    if (!started || rt.scenesLoaded() == 0) return "could not start the first scene";
    return {};
}

}  // namespace

// Test hooks of the page: a saved value, and where a scene object is ("x,y,z"; empty: none).
extern "C" EMSCRIPTEN_KEEPALIVE int tt_web_saved(const char* key) {
    if (!gGame || !gGame->rt) return -1;
    auto* store = gGame->rt->findService<engine::KeyValueStore>();
    return store ? store->get(key, -1) : -1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tt_web_position(const char* path) {
    static std::string out;
    out.clear();
    if (!gGame || !gGame->rt) return out.c_str();
    if (const engine::SceneObject* o = gGame->rt->findByPath(path)) {
        const engine::Vec3 p = o->transform().position();
        const engine::Quat q = o->transform().rotation();
        out = std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "," +
              std::to_string(q.w) + "," + std::to_string(q.x) + "," + std::to_string(q.y) + "," +
              std::to_string(q.z);
    }
    return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tt_web_scene() {
    return gGame && gGame->rt ? gGame->rt->sceneName().c_str() : "";
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        ttOnError(parsed.error.c_str());
        return 2;
    }
    // The game lives as long as the page; the browser's frames call it from now on.
    gGame = new WebGame();
    gGame->options = parsed.options;
    gGame->framesPerDraw = std::max(1, ttFramesPerDraw());
    if (const std::string error = start(*gGame); !error.empty()) {
        std::fprintf(stderr, "tabletennis: %s\n", error.c_str());
        ttOnError(error.c_str());
        return 1;
    }
    gGame->last = emscripten_get_now();
    emscripten_set_main_loop_arg(frame, gGame, 0, false);
    return 0;
}
