// The game's own options, kept apart from the saved preferences in a file of their own
// (settings.json beside prefs.json), so that the preferences hold exactly their entries. Each
// change is written through at once; a missing or unreadable file, or an odd value, means the
// default. Whoever applies a setting (the audio, the window, the texts) listens for changes.
#pragma once

#include <functional>
#include <vector>

namespace engine {
class KeyValueStore;
}

enum class Language { Chinese = 0, English = 1 };
// Automatic follows the frame-time ladder; Low and High hold one picture scale.
enum class PictureQuality { Automatic = 0, Low = 1, High = 2 };

class Settings {
  public:
    // The single instance, created on first use (defaults until a store is attached).
    static Settings& Instance();

    // Binds the store of settings.json and loads from it. Not owned: attach(nullptr) before the
    // store goes away; the values then live on in memory only. Listeners hear the loaded values.
    static void attach(engine::KeyValueStore* store);

    // Pro mode: off unless saved as exactly 1.
    bool pro() const { return pro_; }
    void pro(bool on);

    bool musicOn() const { return musicOn_; }
    void musicOn(bool on);
    // 0..1; saved as whole percent.
    float musicVolume() const { return musicVolume_; }
    void musicVolume(float v);
    bool soundOn() const { return soundOn_; }
    void soundOn(bool on);
    float soundVolume() const { return soundVolume_; }
    void soundVolume(float v);

    // Whether the player (or an earlier start) has chosen a language; until then the first start
    // follows the system's locale and saves what it chose.
    bool languageChosen() const { return languageChosen_; }
    Language language() const { return language_; }
    void language(Language l);
    // For one run (--lang): applies without saving, and later choices in the panel still save.
    void languageForThisRun(Language l);

    PictureQuality quality() const { return quality_; }
    void quality(PictureQuality q);
    bool fullScreen() const { return fullScreen_; }
    void fullScreen(bool on);
    bool showFps() const { return showFps_; }
    void showFps(bool on);
    // A faint marker where the incoming ball will bounce on the player's half; off at first.
    bool courseAid() const { return courseAid_; }
    void courseAid(bool on);

    // Called after every change and after a load; returns an id for removeListener.
    using Listener = std::function<void(const Settings&)>;
    int addListener(Listener l);
    void removeListener(int id);

  private:
    Settings() = default;
    void load();
    void changed(const char* key, int value);
    void setSwitch(bool& field, bool on, const char* key);
    void setVolume(float& field, float v, const char* key);
    void notify();

    static Settings* instance_;
    static engine::KeyValueStore* store_;
    bool pro_ = false;
    bool musicOn_ = true;
    float musicVolume_ = 0.8f;
    bool soundOn_ = true;
    float soundVolume_ = 1.0f;
    bool languageChosen_ = false;
    Language language_ = Language::Chinese;
    PictureQuality quality_ = PictureQuality::Automatic;
    bool fullScreen_ = false;
    bool showFps_ = false;
    bool courseAid_ = false;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};
