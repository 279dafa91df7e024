#include "state/settings.h"

#include <algorithm>
#include <cmath>

#include "platform/storage/key_value_store.h"

namespace {
constexpr const char* kProKey = "pro";
constexpr const char* kMusicOn = "music";
constexpr const char* kMusicVolume = "musicVolume";
constexpr const char* kSoundOn = "sound";
constexpr const char* kSoundVolume = "soundVolume";
// 0 Chinese, 1 English; absent until chosen.
constexpr const char* kLanguage = "language";
constexpr const char* kQuality = "quality";
constexpr const char* kFullScreen = "fullScreen";
constexpr const char* kShowFps = "showFps";
constexpr const char* kCourseAid = "courseAid";

// A saved switch: 0 or 1, anything else the default.
bool readSwitch(const engine::KeyValueStore& s, const char* key, bool fallback) {
    // A saved 2, for example, yields the fallback instead of counting as on.
    const int v = s.get(key, fallback ? 1 : 0);
    return v == 0 || v == 1 ? v == 1 : fallback;
}
// A saved percent: 0..100, anything else the default.
float readPercent(const engine::KeyValueStore& s, const char* key, float fallback) {
    // An absent key reads as -1, which is out of range and so selects the fallback; a saved 40
    // becomes 0.4.
    const int v = s.get(key, -1);
    return v >= 0 && v <= 100 ? static_cast<float>(v) / 100.0f : fallback;
}
// NaN would pass through clamp unchanged, so non-finite input becomes full volume first.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
// Rounds to the nearest percent: 0.256 is saved as 26 and loads later as 0.26.
int percent(float v) { return static_cast<int>(std::lround(v * 100.0f)); }
}  // namespace

Settings* Settings::instance_ = nullptr;
engine::KeyValueStore* Settings::store_ = nullptr;

Settings& Settings::Instance() {
    if (!instance_) {
        instance_ = new Settings();
        // Loading can't move into the constructor, because load() constructs a Settings for its
        // defaults and would recurse without end.
        instance_->load();
    }
    return *instance_;
}

void Settings::attach(engine::KeyValueStore* store) {
    store_ = store;
    // Before the first Instance() call only the pointer is kept, and creation loads from it.
    // Detaching leaves the values in memory.
    if (store && instance_) {
        instance_->load();
        instance_->notify();
    }
}

void Settings::load() {
    const Settings defaults;
    pro_ = defaults.pro_;
    musicOn_ = defaults.musicOn_;
    musicVolume_ = defaults.musicVolume_;
    soundOn_ = defaults.soundOn_;
    soundVolume_ = defaults.soundVolume_;
    languageChosen_ = false;
    language_ = defaults.language_;
    quality_ = defaults.quality_;
    fullScreen_ = defaults.fullScreen_;
    showFps_ = defaults.showFps_;
    courseAid_ = defaults.courseAid_;
    if (!store_) return;
    const engine::KeyValueStore& s = *store_;
    pro_ = s.get(kProKey, 0) == 1;
    musicOn_ = readSwitch(s, kMusicOn, musicOn_);
    musicVolume_ = readPercent(s, kMusicVolume, musicVolume_);
    soundOn_ = readSwitch(s, kSoundOn, soundOn_);
    soundVolume_ = readPercent(s, kSoundVolume, soundVolume_);
    if (s.has(kLanguage)) {
        const int l = s.get(kLanguage, -1);
        if (l == 0 || l == 1) {
            languageChosen_ = true;
            language_ = static_cast<Language>(l);
        }
    }
    const int q = s.get(kQuality, 0);
    if (q >= 0 && q <= 2) quality_ = static_cast<PictureQuality>(q);
    fullScreen_ = readSwitch(s, kFullScreen, fullScreen_);
    showFps_ = readSwitch(s, kShowFps, showFps_);
    courseAid_ = readSwitch(s, kCourseAid, courseAid_);
}

void Settings::changed(const char* key, int value) {
    if (store_) {
        store_->set(key, value);
        // A failed write is reported by the store; the change still holds for this run.
        store_->save();
    }
    notify();
}

void Settings::notify() {
    // A copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    // A listener removed during this round is still called from the copy, so what it captures must
    // outlive the round; one added waits for the next notification.
    for (const auto& [id, l] : listeners) l(*this);
}

int Settings::addListener(Listener l) {
    listeners_.emplace_back(nextListener_, std::move(l));
    // Ids count up and aren't handed out again after a removal, so an old id can't remove a newer
    // listener.
    return nextListener_++;
}

void Settings::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
}

void Settings::setSwitch(bool& field, bool on, const char* key) {
    // The field changes before changed() runs, so listeners read the new value.
    field = on;
    changed(key, on ? 1 : 0);
}
void Settings::setVolume(float& field, float v, const char* key) {
    field = clampVolume(v);
    changed(key, percent(field));
}

void Settings::pro(bool on) { setSwitch(pro_, on, kProKey); }
void Settings::musicOn(bool on) { setSwitch(musicOn_, on, kMusicOn); }
void Settings::musicVolume(float v) { setVolume(musicVolume_, v, kMusicVolume); }
void Settings::soundOn(bool on) { setSwitch(soundOn_, on, kSoundOn); }
void Settings::soundVolume(float v) { setVolume(soundVolume_, v, kSoundVolume); }
void Settings::language(Language l) {
    language_ = l;
    languageChosen_ = true;
    changed(kLanguage, static_cast<int>(l));
}
void Settings::languageForThisRun(Language l) {
    language_ = l;
    languageChosen_ = true;
    notify();
}
void Settings::quality(PictureQuality q) {
    quality_ = q;
    changed(kQuality, static_cast<int>(q));
}
void Settings::fullScreen(bool on) { setSwitch(fullScreen_, on, kFullScreen); }
void Settings::showFps(bool on) { setSwitch(showFps_, on, kShowFps); }
void Settings::courseAid(bool on) { setSwitch(courseAid_, on, kCourseAid); }
