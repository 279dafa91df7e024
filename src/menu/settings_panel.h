// The settings panel: music and effects (on/off, volume), language, picture quality, full screen
// and the frame-rate display. Its controls call these operations by name; each change goes to
// Settings at once (which saves it), and the panel shows Settings as it stands, also when
// something else changes it (F3, F11, a second panel).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/slider.h"

namespace engine {
class Runtime;
}

class SettingsPanel : public engine::Component {
  public:
    // The panel itself, shown by Open and hidden by Close.
    engine::Ref<engine::SceneObject> Panel;
    // Switches: a button whose Image takes OnColor or OffColor and whose Text reads "开" or "关".
    engine::Ref<engine::SceneObject> MusicSwitch;
    engine::Ref<engine::SceneObject> SoundSwitch;
    engine::Ref<engine::SceneObject> FullScreenSwitch;
    engine::Ref<engine::SceneObject> FpsSwitch;
    engine::Ref<engine::SceneObject> CourseAidSwitch;
    engine::Ref<engine::Slider> MusicSlider;
    engine::Ref<engine::Slider> SoundSlider;
    // Options, in the order of their values: Chinese, English; automatic, low, high. The chosen one
    // takes ChosenColor, the others OptionColor.
    std::vector<engine::Ref<engine::SceneObject>> LanguageOptions;
    std::vector<engine::Ref<engine::SceneObject>> QualityOptions;
    // The full-screen line, hidden where the game cannot go full screen (the browser).
    engine::Ref<engine::SceneObject> FullScreenRow;
    engine::Color OnColor{0.153f, 0.682f, 0.376f, 1.0f};
    engine::Color OffColor{0.29f, 0.345f, 0.47f, 1.0f};
    engine::Color ChosenColor{0.184f, 0.502f, 0.929f, 1.0f};
    engine::Color OptionColor{0.149f, 0.22f, 0.353f, 1.0f};

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    void Open();
    void Close();
    bool isOpen() const;
    void ToggleMusic();
    void SetMusicVolume(float v);
    void ToggleSound();
    void SetSoundVolume(float v);
    // "zh" or "en"; anything else is ignored.
    void SetLanguage(const std::string& code);
    // 0 automatic, 1 low, 2 high.
    void SetQuality(int q);
    void ToggleFullScreen();
    void ToggleFps();
    void ToggleCourseAid();

    // Shows Settings on the widgets.
    void refresh();

    // The back key: closes the open panel of the current scene, if one is open. True when it did,
    // so that the key does nothing more.
    static bool closeOpen(engine::Runtime& runtime);
    // Whether this build can go full screen (not in the browser).
    static bool fullScreenAvailable();

    static void reflect(engine::TypeBuilder<SettingsPanel>& t);

  private:
    void showSwitch(const engine::Ref<engine::SceneObject>& s, bool on) const;
    void showChoice(const std::vector<engine::Ref<engine::SceneObject>>& options, int chosen) const;
    int listener_ = 0;
};

// Registers SettingsPanel for scene data.
void registerSettingsPanel();
