// The browser's entry point: the same runtime, scenes and components as the desktop game, on the
// web backend (canvas, WebGL 2, touch, Web Audio, IndexedDB, the page's host). The page hands in
// the command line (the same options as the desktop's; see tools/web/page/index.html) and the
// browser's animation frames drive the frames.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_setup.h"
#include "app/identity.h"
#include "app/notice_board.h"
#include "app/settings_binding.h"
#include "platform/audio/audio.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_loader.h"
#include "platform/host/card_placement.h"
#include "platform/host/desktop_host.h"
#include "platform/host/host_bridge.h"
#include "platform/physics/physics_world.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_report.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_host.h"
#include "platform/web/web_saves.h"

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;

// Everything one game in the page holds, in the order it is built (and the reverse of its end).
struct WebGame {
    app::Options options;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::web::SaveSync> saves;
    std::unique_ptr<app::SavedStores> stores;
    std::unique_ptr<app::NoticeBoard> notices;  // failed saves and loads, shown to the player
    std::unique_ptr<engine::InputStage> inputStage;
    engine::ScriptSource* script = nullptr;
    std::shared_ptr<engine::web::WebHost> host;
    engine::DiagnosticsOverlay overlay;
    std::unique_ptr<engine::web::Canvas> canvas;
    app::Drawing drawing;
    std::unique_ptr<app::SettingsBinding> settings;  // points at the overlay and the picture
    int framesPerDraw = 1;  // a test hook: more frames of fixed time per animation frame
    long long frames = 0;
    double last = 0.0;
    bool ended = false;
    bool playing = false;  // a match runs (not paused): the page keeps the screen awake
    int started = 0;       // parts of the start done (see startPart)
    // The first scene on its way in (see startPart): its build entry, text, then parsed document.
    const engine::BuildEntry* firstScene = nullptr;
    std::string firstText;
    engine::Json firstDocument;
};

WebGame* gGame = nullptr;

// clang-format off
EM_JS(void, ttOnFrame, (double frame, double workMs), {
    if (Module.ttOnFrame) Module.ttOnFrame(frame, workMs);
});
// clang-format on

// clang-format off
EM_JS(void, ttOnEnd, (int status, const char* message), {
    if (Module.ttOnEnd) Module.ttOnEnd(status, UTF8ToString(message));
});
// clang-format on

// clang-format off
EM_JS(void, ttOnError, (const char* message), {
    if (Module.ttOnError) Module.ttOnError(UTF8ToString(message));
});
// clang-format on

// clang-format off
EM_JS(int, ttFramesPerDraw, (), { return Module.ttFramesPerDraw | 0; });
// clang-format on

// How long each part of the start took (for the page's figures).
// clang-format off
EM_JS(void, ttOnStartPart, (int part, double ms), {
    if (Module.ttOnStartPart) Module.ttOnStartPart(part, ms);
});
// clang-format on

// clang-format off
EM_JS(void, ttOnPlaying, (int playing), {
    if (Module.ttOnPlaying) Module.ttOnPlaying(playing);
});
// clang-format on

// Whether a match is under way and not paused.
bool matchRunning(const engine::Runtime& rt) {
    return rt.sceneName() == "GamePlay" && rt.timeScale() > 0.0f && !rt.quitRequested();
}

void end(WebGame& g) {
    if (g.ended) return;
    g.ended = true;
    emscripten_cancel_main_loop();
    if (g.saves) g.saves->check();
    const engine::Runtime& rt = *g.rt;
    ttOnEnd(rt.exitStatus(), rt.quitMessage().c_str());
}

// The game's start, in parts (see below).
constexpr int kStartParts = 6;
std::string startPart(WebGame& g, int part);

void frame(void* arg) {
    WebGame& g = *static_cast<WebGame*>(arg);
    if (g.ended) return;
    if (g.started < kStartParts) {
        const double begun = emscripten_get_now();
        const std::string error = startPart(g, g.started++);
        ttOnStartPart(g.started - 1, emscripten_get_now() - begun);
        if (!error.empty()) {
            std::fprintf(stderr, "tabletennis: %s\n", error.c_str());
            g.ended = true;
            emscripten_cancel_main_loop();
            ttOnError(error.c_str());
        }
        g.last = emscripten_get_now();
        return;
    }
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
    if (g.drawing.adaptive) g.drawing.adaptive->followScene(g.rt->sceneName());
    if (g.drawing.adaptive && g.rt->time().targetFrameRate > 0 && !fixed) {
        // The browser draws in another process: what the picture costs there shows only in when
        // the next animation frame comes. A frame counts as its interval since the last one, less
        // 0.4 of a frame of slack (a frame on time, give or take the browser's jitter, is no
        // reason to step down), when that is more than its own work here.
        const double budget = 1000.0 / g.rt->time().targetFrameRate;
        const double interval = g.frames > g.framesPerDraw ? real * 1000.0 : 0.0;
        g.drawing.adaptive->frameDone(std::max(workMs, interval - 0.4 * budget), budget);
    }
    ttOnFrame(static_cast<double>(g.frames), workMs);
    if (const bool playing = matchRunning(*g.rt); playing != g.playing) {
        g.playing = playing;
        ttOnPlaying(playing ? 1 : 0);
    }
    if (g.rt->quitRequested()) end(g);
}

// Builds the game, in the desktop's order (app/game_app.cpp), one part per animation frame: the
// page stays responsive while it starts (each part is a task of its own, not one long one). An
// error message (shown by the page) when it cannot start.
std::string startPart(WebGame& g, int part) {
    const app::Options& o = g.options;
    if (part == 0) {
        g.rt = app::startRuntime(o, false, "/assets");
        engine::Runtime& rt = *g.rt;
        const std::filesystem::path dataDir =
            std::filesystem::path(engine::web::kSaveMount) / app::kDataFolder;
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        g.saves = std::make_unique<engine::web::SaveSync>(dataDir);
        g.stores = std::make_unique<app::SavedStores>(rt, dataDir, o.lang);
        engine::PhysicsWorld::install(rt);
        engine::AudioSystem::install(rt, engine::web::WebAudioBackend::open());

        if (std::string error; app::checkAgainstGame(rt, o, error) != 0)
            return error.empty() ? "the scenes' build list cannot be read" : error;
        app::applyToGameState(o);
        app::installAutoplay(rt, o);
        g.notices = std::make_unique<app::NoticeBoard>(rt);
        rt.addStage(g.notices.get());
        g.inputStage = app::installInput(rt);
        std::optional<engine::Script> script;
        if (!o.script.empty()) {
            std::string error;
            if (!(script = app::loadScript(o.script, error))) return error;
        }

        g.host = std::make_shared<engine::web::WebHost>(o.channel);
        engine::host::setBridge(g.host);
        engine::host::installHost(rt);
        g.script = app::addScriptSource(*g.inputStage, std::move(script));
        return "";
    }
    engine::Runtime& rt = *g.rt;
    if (part == 1) {
        g.canvas = std::make_unique<engine::web::Canvas>();
        std::string error;
        return g.canvas->open(error) ? "" : error;
    }
    if (part == 2) {
        std::string error;
        if (!app::startDrawing(*g.canvas, rt, *g.inputStage, g.overlay, g.drawing, error))
            return error;
        // The settings in force before the first scene starts (no window: the page's full screen
        // is the page's, see SettingsBinding).
        g.settings = std::make_unique<app::SettingsBinding>(
            rt, nullptr, &g.overlay, g.drawing.adaptive.get(), rt.assetRoot());
        return "";
    }
    // The first scene, as the desktop's start loads it, in three parts: the file read, parsed,
    // then built and put in place (before the first frame, so a script's frames count from it).
    const std::string first = app::firstSceneName(o);
    if (part == 3) {
        g.firstScene = first.empty() ? rt.buildList().find(0) : rt.buildList().find(first);
        std::string error;
        if (!g.firstScene || !engine::SceneLoader::readFile(g.firstScene->file, g.firstText, error))
            return "could not start scene \"" + (first.empty() ? "(build position 0)" : first) +
                   "\"" + (error.empty() ? "" : ": " + error);
        return "";
    }
    const std::string label = g.firstScene->file.string();
    if (part == 4) {
        std::string error;
        const bool parsed = engine::SceneLoader::parse(g.firstText, label, g.firstDocument, error);
        g.firstText = std::string();
        return parsed ? "" : error;
    }
    const bool loaded = rt.loadSceneFromJson(g.firstDocument, g.firstScene->name, label);
    g.firstDocument = engine::Json();
    if (loaded && rt.scenesLoaded() > 0) return "";
    return "could not start scene \"" + g.firstScene->name + "\"";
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

// Whether the scene object at `path` is active in the hierarchy (0: not, or none there).
extern "C" EMSCRIPTEN_KEEPALIVE int tt_web_active(const char* path) {
    if (!gGame || !gGame->rt) return 0;
    const engine::SceneObject* o = gGame->rt->findByPath(path);
    return o && o->activeInHierarchy() ? 1 : 0;
}

// The automatic picture's step (0: the best picture; see AdaptiveResolution), -1 before it exists.
extern "C" EMSCRIPTEN_KEEPALIVE int tt_web_picture_step() {
    return gGame && gGame->drawing.adaptive ? gGame->drawing.adaptive->step() : -1;
}

// The page stops the game for good (another tab took over): no more frames, and the page writes
// no more saves.
extern "C" EMSCRIPTEN_KEEPALIVE void tt_web_stop() {
    if (!gGame || gGame->ended) return;
    gGame->ended = true;
    emscripten_cancel_main_loop();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tt_web_scene() {
    return gGame && gGame->rt ? gGame->rt->sceneName().c_str() : "";
}

// The shown controls' hit boxes and the texts' drawn sizes, in CSS pixels (a JSON array; the
// size checks of the phone layout read it).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tt_web_ui() {
    static std::string out;
    out = gGame && gGame->rt ? engine::uiSizesJson(engine::uiSizes(*gGame->rt)) : "[]";
    return out.c_str();
}

namespace {

// The page's native card sits where the desktop host puts its own: inside the panel that asked
// for it (the top-most full-screen panel that takes the pointer when it is asked for), clear of
// that panel's controls and texts, and gone with the panel.
engine::Ref<engine::SceneObject> gNativePanel;
bool gNativeBound = false, gNativeInPanel = false;

bool coversScreen(const engine::UiBox& b, engine::Vec2 screen) {
    return b.min.x <= 0.5f && b.min.y <= 0.5f && b.max.x >= screen.x - 0.5f &&
           b.max.y >= screen.y - 0.5f;
}

bool takesPointer(const engine::UiElement& e) {
    return e.button || e.slider || (e.image && e.image->raycastTarget);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tt_web_native_bind() {
    gNativePanel = {};
    gNativeBound = gNativeInPanel = false;
    if (!gGame || !gGame->rt) return;
    engine::UiLayout layout;
    const engine::Vec2 screen = gGame->rt->screenSize();
    layout.build(*gGame->rt, screen);
    const auto& els = layout.elements();
    for (auto e = els.rbegin(); e != els.rend(); ++e)
        if (e->parent >= 0 && e->image && e->image->raycastTarget && coversScreen(e->box, screen)) {
            gNativePanel = e->object->ref();
            gNativeInPanel = true;
            break;
        }
    gNativeBound = true;
}

// "x,y,w,h" in CSS pixels from the top left; "" while there is no room or a panel lies over its
// own; "gone" once its panel is hidden or gone (the card goes too).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tt_web_native_spot() {
    static std::string out;
    out.clear();
    if (!gGame || !gGame->rt || !gNativeBound) return out.c_str();
    engine::Runtime& rt = *gGame->rt;
    engine::UiLayout layout;
    const engine::Vec2 screen = rt.screenSize();
    layout.build(rt, screen);
    const auto& els = layout.elements();
    const int count = static_cast<int>(els.size());
    engine::UiBox area{engine::Vec2{0.0f}, screen};
    int owner = -1;
    if (gNativeInPanel) {
        const engine::SceneObject* panel = gNativePanel.get();
        for (int i = 0; i < count && panel; ++i)
            if (els[static_cast<std::size_t>(i)].object == panel) owner = i;
        if (owner < 0) return (out = "gone").c_str();
        area = els[static_cast<std::size_t>(owner)].box;
    }
    std::vector<engine::UiBox> obstacles;
    for (int i = owner + 1; i < count; ++i) {
        const engine::UiElement& e = els[static_cast<std::size_t>(i)];
        if (coversScreen(e.box, screen)) {
            if (takesPointer(e) && e.image && e.image->color.a > 0.9f) return out.c_str();
            continue;
        }
        if (takesPointer(e)) obstacles.push_back(e.hitBox);
        if (e.text && !e.text->shown().empty()) obstacles.push_back(e.box);
    }
    const float s = engine::canvasScale(screen, engine::kReferenceResolution, rt.pixelsPerPoint());
    const auto spot = engine::host::findCardSpot(area, obstacles, engine::host::kNativeCardSize * s,
                                                 engine::host::kNativeCardMargin * s,
                                                 engine::host::kNativeCardMinFit);
    if (!spot) return out.c_str();
    const float ppp = rt.pixelsPerPoint();
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f,%.1f,%.1f,%.1f", spot->box.min.x / ppp,
                  (screen.y - spot->box.max.y) / ppp, spot->box.size().x / ppp,
                  spot->box.size().y / ppp);
    return (out = buf).c_str();
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        ttOnError(parsed.error.c_str());
        return engine::kExitBadCommandLine;
    }
    // The game lives as long as the page; the browser's frames call it from now on.
    gGame = new WebGame();
    gGame->options = parsed.options;
    gGame->framesPerDraw = std::max(1, ttFramesPerDraw());
    emscripten_set_main_loop_arg(frame, gGame, 0, false);
    return engine::kExitDone;
}
