// The game's own options, kept apart from the saved preferences in a file of their own
// (settings.json beside prefs.json), so that the preferences hold exactly their entries. Each
// change is written through at once; a missing or unreadable file, or an odd value, means the
// default.
#pragma once

namespace engine {
class KeyValueStore;
}

class Settings {
  public:
    // The single instance, created on first use (defaults until a store is attached).
    static Settings& Instance();

    // Binds the store of settings.json and loads from it. Not owned: attach(nullptr) before the
    // store goes away; the values then live on in memory only.
    static void attach(engine::KeyValueStore* store);

    // Pro mode: off unless saved as exactly 1.
    bool pro() const { return pro_; }
    void pro(bool on);

  private:
    Settings() = default;
    void load();

    static Settings* instance_;
    static engine::KeyValueStore* store_;
    bool pro_ = false;
};
