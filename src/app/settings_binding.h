// Puts the player's settings in force: the music and effects channels of the audio system, the
// window's full screen, the frame-rate overlay, the picture quality and the language of the
// texts; at once, and again on every change. It also holds the sound while the player is away
// (the window or page lost the focus), and keeps the settings true to F3 and F11, which change
// the overlay and the window directly.
//
//   app::SettingsBinding settings(rt, window.get(), &overlay, adaptive.get(), rt.assetRoot());
//
// Every target but the runtime may be null (headless, the browser: no window). Make it once the
// services it needs are in place (the audio system, the input), and let it go before the runtime.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/adaptive_resolution.h"
#include "state/settings.h"

namespace engine {
class Runtime;
class Window;
class DiagnosticsOverlay;
}  // namespace engine

namespace app {

class SettingsBinding {
  public:
    SettingsBinding(engine::Runtime& runtime, engine::Window* window,
                    engine::DiagnosticsOverlay* overlay, AdaptiveResolution* adaptive,
                    std::filesystem::path assets);
    ~SettingsBinding();
    SettingsBinding(const SettingsBinding&) = delete;
    SettingsBinding& operator=(const SettingsBinding&) = delete;

    // Puts `s` in force (the listener does this on every change).
    void apply(const Settings& s);

    static AdaptiveResolution::Mode modeOf(PictureQuality q);

  private:
    class Stage;
    void followFocusAndKeys();

    engine::Runtime& runtime_;
    engine::Window* window_;
    engine::DiagnosticsOverlay* overlay_;
    AdaptiveResolution* adaptive_;
    std::filesystem::path languages_;
    std::optional<Language> language_;       // the catalogue in use, once applied
    std::optional<PictureQuality> quality_;  // the mode given to the adaptive picture
    bool pageFullScreen_ = false;            // in a browser: what the page was last asked for
    std::unique_ptr<Stage> stage_;
    int listener_ = 0;
};

}  // namespace app
