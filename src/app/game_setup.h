// The set-up that the desktop game (game_app.cpp) and the browser's (web_main.cpp) share, step by
// step in the order both take them: the runtime, the saves and settings, what the command line
// names checked against the game's data, the game state and stages the options ask for, the
// script, the drawing on an open window or canvas, and the first scene.
#pragma once

#include <imgui.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/adaptive_resolution.h"
#include "app/autoplay_switch.h"
#include "app/command_line.h"
#include "platform/core/runtime.h"
#include "platform/input/input_stage.h"
#include "platform/input/script.h"
#include "platform/input/script_source.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/render/gl_renderer.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/ui_renderer.h"

namespace app {

// The standard script commands and the game's own ("autoplay on", "autoplay off").
const engine::ScriptCommandTable& gameScriptCommands();

// The runtime with every component type registered, the terminal's log as --verbose asks, the
// screen of --size and the assets at `assetRoot`.
std::unique_ptr<engine::Runtime> startRuntime(const Options& options, bool headless,
                                              const std::filesystem::path& assetRoot);

// The saves (prefs.json, the runtime's KeyValueStore service) and the settings (settings.json
// beside it), bound to the preferences and the settings for as long as this lives; --lang then
// sets this run's language over the saved one.
class SavedStores {
  public:
    SavedStores(engine::Runtime& rt, const std::filesystem::path& dataDir,
                std::optional<Language> lang);
    // Both let go of their files: the runtime's store may end after this, never before.
    ~SavedStores();
    SavedStores(const SavedStores&) = delete;
    SavedStores& operator=(const SavedStores&) = delete;

    // Saves of either file that failed so far.
    int failedSaves() const;

  private:
    engine::KeyValueStore* saves_ = nullptr;
    std::unique_ptr<engine::KeyValueStore> settings_;
};

// What the command line names, checked against the game's data before a window opens: the build
// list loads, --scene is one of its scenes, --level is one of the match's levels. 0, or the exit
// status (2: a bad command line) with `error` (empty when the runtime has reported it itself).
int checkAgainstGame(engine::Runtime& rt, const Options& options, std::string& error);

// The game state the options set: difficulty, pro mode (else the saved switch), the level.
// After the settings are bound.
void applyToGameState(const Options& options);

// The autoplay switch of --autoplay, as a service and a stage.
AutoplaySwitch& installAutoplay(engine::Runtime& rt, const Options& options);

// The input service and its stage, then the UI, which reads this frame's pointer.
std::unique_ptr<engine::InputStage> installInput(engine::Runtime& rt);

// The --script file, read and checked before anything runs (a bad one is a bad command line).
// nullopt with `error` when it cannot be read or has a bad line.
std::optional<engine::Script> loadScript(const std::string& file, std::string& error);

// After the window's events, so that the script's pointer is the one a frame ends with.
engine::ScriptSource* addScriptSource(engine::InputStage& inputStage,
                                      std::optional<engine::Script> script);

// What draws on an open window or canvas. Members end in reverse: the UI before the renderer.
struct Drawing {
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<AdaptiveResolution> adaptive;
    std::unique_ptr<engine::UiRenderer> ui;
};

// The renderer on `surface` (an engine::Window or a web::Canvas, open), attached to the runtime,
// the adaptive resolution over it, and the ImGui layers: the game's UI, then the diagnostics.
template <class Surface>
bool startDrawing(Surface& surface, engine::Runtime& rt, engine::InputStage& inputStage,
                  engine::DiagnosticsOverlay& overlay, Drawing& drawing, std::string& error) {
    drawing.renderer = std::make_unique<engine::GlRenderer>(surface.textures());
    if (!drawing.renderer->init(error)) {
        error = "cannot start the renderer: " + error;
        return false;
    }
    surface.attach(rt, inputStage, drawing.renderer.get());
    drawing.adaptive = std::make_unique<AdaptiveResolution>(*drawing.renderer);
    Surface* s = &surface;
    drawing.ui = std::make_unique<engine::UiRenderer>(
        engine::UiRenderer::Options{.textureId = [s](const engine::TextureRef& t) {
            return static_cast<ImTextureID>(s->textures().imguiId(t));
        }});
    surface.addImGuiLayer(drawing.ui.get());
    surface.addImGuiLayer(&overlay);
    return true;
}

// A plain start opens the main menu, the first scene of the build list; a demo or a run of
// matches by the autoplay player goes straight to the match. An error text when it cannot start.
std::string startFirstScene(engine::Runtime& rt, const Options& options);
// The scene that start opens by name; empty: the build list's first.
std::string firstSceneName(const Options& options);

}  // namespace app
