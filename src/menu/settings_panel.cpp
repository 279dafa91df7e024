#include "menu/settings_panel.h"

#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/settings.h"

namespace {

// Settings keeps whole percent: a drag that moves less than one saves nothing.
int percent(float v) { return static_cast<int>(std::lround(v * 100.0f)); }

}  // namespace

bool SettingsPanel::fullScreenAvailable() {
#ifdef __EMSCRIPTEN__
    // The page's full screen, where the browser offers one (not an iPhone's, for one).
    return EM_ASM_INT({ return document.fullscreenEnabled ? 1 : 0; }) != 0;
#else
    return true;
#endif
}

void SettingsPanel::onEnable() {
    // Zero means no listener is held, which keeps a repeated enable from adding a second one. The
    // lambda captures `this`, so it must be removed before the component goes away.
    if (listener_ == 0)
        listener_ = Settings::Instance().addListener([this](const Settings&) { refresh(); });
    if (FullScreenRow) FullScreenRow->setActive(fullScreenAvailable());
    // Catches up with changes made while no listener was attached.
    refresh();
}

void SettingsPanel::onDisable() {
    if (listener_ != 0) Settings::Instance().removeListener(listener_);
    // Cleared so that a second call, such as the one from onDestroy, finds nothing to remove.
    listener_ = 0;
}

void SettingsPanel::onDestroy() { onDisable(); }

void SettingsPanel::Open() {
    // Done before the panel is switched on, so it appears with current values.
    refresh();
    if (Panel) Panel->setActive(true);
}

void SettingsPanel::Close() {
    if (Panel) Panel->setActive(false);
}

// A panel that is switched on under a hidden parent does not count as open.
bool SettingsPanel::isOpen() const { return Panel && Panel->activeInHierarchy(); }

bool SettingsPanel::closeOpen(engine::Runtime& runtime) {
    // By the panel's tag, as the match's level manager finds it: one rule for both screens.
    engine::SceneObject* panel = runtime.findWithTag("SettingsPanel");
    // Finding the panel is taken as finding it open; the result tells the menu's back key whether
    // the press was used up.
    if (!panel) return false;
    panel->setActive(false);
    return true;
}

void SettingsPanel::ToggleMusic() {
    Settings& s = Settings::Instance();
    s.musicOn(!s.musicOn());
}

void SettingsPanel::SetMusicVolume(float v) {
    Settings& s = Settings::Instance();
    // Compared in whole percent: with 0.50 saved, a drag to 0.504 still rounds to 50 and is
    // dropped, while 0.506 rounds to 51 and is passed on.
    if (percent(v) != percent(s.musicVolume())) s.musicVolume(v);
}

void SettingsPanel::ToggleSound() {
    Settings& s = Settings::Instance();
    s.soundOn(!s.soundOn());
}

void SettingsPanel::SetSoundVolume(float v) {
    Settings& s = Settings::Instance();
    if (percent(v) != percent(s.soundVolume())) s.soundVolume(v);
}

void SettingsPanel::SetLanguage(const std::string& code) {
    // Any other code leaves the language unchanged.
    if (code == "zh")
        Settings::Instance().language(Language::Chinese);
    else if (code == "en")
        Settings::Instance().language(Language::English);
}

void SettingsPanel::SetQuality(int q) {
    // Checked before the cast, so a number from scene data outside the three levels never becomes
    // a PictureQuality.
    if (q >= 0 && q <= 2) Settings::Instance().quality(static_cast<PictureQuality>(q));
}

void SettingsPanel::ToggleFullScreen() {
    // Hiding the row is not enough, because the operation stays bound and can still be called.
    if (!fullScreenAvailable()) return;
    Settings& s = Settings::Instance();
    s.fullScreen(!s.fullScreen());
}

void SettingsPanel::ToggleFps() {
    Settings& s = Settings::Instance();
    s.showFps(!s.showFps());
}

void SettingsPanel::ToggleCourseAid() {
    Settings& s = Settings::Instance();
    s.courseAid(!s.courseAid());
}

void SettingsPanel::showSwitch(const engine::Ref<engine::SceneObject>& s, bool on) const {
    // Switch, image and label are each optional; whichever is present gets updated.
    if (!s) return;
    if (auto* image = s->getComponent<engine::Image>()) image->color = on ? OnColor : OffColor;
    if (auto* label = s->getComponentInChildren<engine::Text>()) label->text = on ? "开" : "关";
}

void SettingsPanel::showChoice(const std::vector<engine::Ref<engine::SceneObject>>& options,
                               int chosen) const {
    // An option's position is its value: with three options and `chosen` 2, the last gets
    // ChosenColor and the first two OptionColor. An empty slot is skipped but keeps its number, so
    // those after it still line up.
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (!options[i]) continue;
        if (auto* image = options[i]->getComponent<engine::Image>())
            image->color = static_cast<int>(i) == chosen ? ChosenColor : OptionColor;
    }
}

void SettingsPanel::refresh() {
    const Settings& s = Settings::Instance();
    showSwitch(MusicSwitch, s.musicOn());
    showSwitch(SoundSwitch, s.soundOn());
    showSwitch(FullScreenSwitch, s.fullScreen());
    showSwitch(FpsSwitch, s.showFps());
    showSwitch(CourseAidSwitch, s.courseAid());
    // Set directly: the sliders' own bindings are for the player's drags.
    if (MusicSlider) MusicSlider->value = s.musicVolume();
    if (SoundSlider) SoundSlider->value = s.soundVolume();
    showChoice(LanguageOptions, static_cast<int>(s.language()));
    showChoice(QualityOptions, static_cast<int>(s.quality()));
}

void SettingsPanel::reflect(engine::TypeBuilder<SettingsPanel>& t) {
    t.field("Panel", &SettingsPanel::Panel);
    t.field("MusicSwitch", &SettingsPanel::MusicSwitch);
    t.field("SoundSwitch", &SettingsPanel::SoundSwitch);
    t.field("FullScreenSwitch", &SettingsPanel::FullScreenSwitch);
    t.field("FpsSwitch", &SettingsPanel::FpsSwitch);
    t.field("CourseAidSwitch", &SettingsPanel::CourseAidSwitch);
    t.field("MusicSlider", &SettingsPanel::MusicSlider);
    t.field("SoundSlider", &SettingsPanel::SoundSlider);
    t.field("LanguageOptions", &SettingsPanel::LanguageOptions);
    t.field("QualityOptions", &SettingsPanel::QualityOptions);
    t.field("FullScreenRow", &SettingsPanel::FullScreenRow);
    t.field("OnColor", &SettingsPanel::OnColor);
    t.field("OffColor", &SettingsPanel::OffColor);
    t.field("ChosenColor", &SettingsPanel::ChosenColor);
    t.field("OptionColor", &SettingsPanel::OptionColor);
    t.op("Open", &SettingsPanel::Open);
    t.op("Close", &SettingsPanel::Close);
    t.op("ToggleMusic", &SettingsPanel::ToggleMusic);
    t.op("SetMusicVolume", &SettingsPanel::SetMusicVolume);
    t.op("ToggleSound", &SettingsPanel::ToggleSound);
    t.op("SetSoundVolume", &SettingsPanel::SetSoundVolume);
    t.op("SetLanguage", &SettingsPanel::SetLanguage);
    t.op("SetQuality", &SettingsPanel::SetQuality);
    t.op("ToggleFullScreen", &SettingsPanel::ToggleFullScreen);
    t.op("ToggleFps", &SettingsPanel::ToggleFps);
    t.op("ToggleCourseAid", &SettingsPanel::ToggleCourseAid);
}

void registerSettingsPanel() {
    // This type name and the tag closeOpen searches for have the same text but are separate;
    // changing one does not change the other.
    engine::TypeRegistry::instance().add<SettingsPanel>("SettingsPanel");
}
