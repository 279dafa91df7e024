#include "app/settings_binding.h"

#include <memory>
#include <string>

#include "app/identity.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/diagnostics_overlay.h"
#include "platform/ui/localization.h"
#ifndef __EMSCRIPTEN__
#include "platform/render/window.h"
#else
#include <emscripten.h>

// The page's title, as the window's title bar on the desktop; the page's own texts (its notices)
// follow the game's language.
// clang-format off
EM_JS(void, ttSetPageTitle, (const char* title, const char* language), {
    document.title = UTF8ToString(title);
    if (Module.ttOnLanguage) Module.ttOnLanguage(UTF8ToString(language));
});
// clang-format on

// The page's full screen: asked for (granted only within a few seconds of a tap, which a tap on
// the settings' switch is), or left.
// clang-format off
EM_JS(void, ttSetPageFullScreen, (int on), {
    if (window.ttPage && window.ttPage.fullscreen) window.ttPage.fullscreen.set(on ? true : false);
});
// clang-format on

// Whether the page entered (1) or left (0) full screen since the last call, by the player's
// doing or the browser's; -1: no change.
// clang-format off
EM_JS(int, ttPageFullScreenChange, (), {
    const f = window.ttPage && window.ttPage.fullscreen;
    if (!f || f.change < 0) return -1;
    const c = f.change;
    f.change = -1;
    return c;
});
// clang-format on

// clang-format off
EM_JS(int, ttPageIsFullScreen, (), { return document.fullscreenElement ? 1 : 0; });
// clang-format on
#endif

namespace app {

// Runs at the start of each frame, after the input's snapshot.
class SettingsBinding::Stage final : public engine::FrameStage {
  public:
    explicit Stage(SettingsBinding& binding) : binding_(binding) {}
    void beginFrame(engine::Runtime&) override { binding_.followFocusAndKeys(); }

  private:
    SettingsBinding& binding_;
};

namespace {

const char* codeOf(Language l) { return l == Language::English ? "en" : "zh"; }

}  // namespace

AdaptiveResolution::Mode SettingsBinding::modeOf(PictureQuality q) {
    switch (q) {
        case PictureQuality::Low:
            return AdaptiveResolution::Mode::Low;
        case PictureQuality::High:
            return AdaptiveResolution::Mode::High;
        case PictureQuality::Automatic:
            break;
    }
    return AdaptiveResolution::Mode::Automatic;
}

SettingsBinding::SettingsBinding(engine::Runtime& runtime, engine::Window* window,
                                 engine::DiagnosticsOverlay* overlay, AdaptiveResolution* adaptive,
                                 std::filesystem::path assets)
    : runtime_(runtime),
      window_(window),
      overlay_(overlay),
      adaptive_(adaptive),
      languages_(std::move(assets) / "lang"),
      stage_(std::make_unique<Stage>(*this)) {
    Settings& s = Settings::Instance();
    listener_ = s.addListener([this](const Settings& changed) { apply(changed); });
    runtime_.addStage(stage_.get());
#ifdef __EMSCRIPTEN__
    // A page starts out of full screen whatever was saved (only a tap may enter it): the switch
    // shows the page as it is, and the page asks for full screen on the first tap by itself.
    pageFullScreen_ = ttPageIsFullScreen() != 0;
    if (s.fullScreen() != pageFullScreen_) s.fullScreen(pageFullScreen_);
#endif
    // The first start speaks the system's language, and keeps it until the player chooses.
    if (!s.languageChosen())
        s.language(engine::systemLanguage() == "en" ? Language::English : Language::Chinese);
    apply(s);
}

SettingsBinding::~SettingsBinding() {
    Settings::Instance().removeListener(listener_);
    runtime_.removeStage(stage_.get());
    if (auto* audio = runtime_.findService<engine::AudioSystem>()) audio->setSuspended(false);
}

void SettingsBinding::apply(const Settings& s) {
    if (auto* audio = runtime_.findService<engine::AudioSystem>()) {
        using engine::AudioChannel;
        audio->setChannelVolume(AudioChannel::Music, s.musicVolume());
        audio->setChannelMuted(AudioChannel::Music, !s.musicOn());
        audio->setChannelVolume(AudioChannel::Effects, s.soundVolume());
        audio->setChannelMuted(AudioChannel::Effects, !s.soundOn());
    }
    if (overlay_) overlay_->setVisible(s.showFps());
#ifndef __EMSCRIPTEN__
    if (window_) window_->setFullscreen(s.fullScreen());
#else
    if (s.fullScreen() != pageFullScreen_) {
        pageFullScreen_ = s.fullScreen();
        ttSetPageFullScreen(pageFullScreen_ ? 1 : 0);
    }
#endif
    // A new mode starts its judging afresh, so it is given on a change only.
    if (adaptive_ && quality_ != s.quality()) {
        adaptive_->setMode(modeOf(s.quality()));
        quality_ = s.quality();
    }
    // Loading a catalogue reads a file: only when the language changes.
    if (language_ != s.language()) {
        language_ = s.language();
        std::string error;
        if (!engine::useLanguage(languages_, codeOf(s.language()), &error))
            engine::log::warning("settings: language " + std::string(codeOf(s.language())) + ": " +
                                 error);
#ifndef __EMSCRIPTEN__
        if (window_) window_->setTitle(engine::tr(kTitle));
#else
        ttSetPageTitle(engine::tr(kTitle).c_str(), codeOf(s.language()));
#endif
    }
}

void SettingsBinding::followFocusAndKeys() {
    if (const auto* input = runtime_.findService<engine::Input>())
        if (auto* audio = runtime_.findService<engine::AudioSystem>())
            audio->setSuspended(!input->focused());
    // F3 and F11 act on the overlay and the window themselves; the settings take the new state
    // over (and save it), so that the panel and the next start agree with what is shown.
    Settings& s = Settings::Instance();
    if (overlay_ && overlay_->visible() != s.showFps()) s.showFps(overlay_->visible());
#ifndef __EMSCRIPTEN__
    if (window_ && window_->fullscreen() != s.fullScreen()) s.fullScreen(window_->fullscreen());
#else
    if (const int change = ttPageFullScreenChange(); change >= 0) {
        pageFullScreen_ = change != 0;
        if (s.fullScreen() != pageFullScreen_) s.fullScreen(pageFullScreen_);
    }
#endif
}

}  // namespace app
