// Durable integer settings and progress (coins, unlocked levels, options), kept as one small
// JSON file that is replaced atomically, so a crash or power cut never leaves a torn save.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/storage/data_dir.h"

namespace engine {

class KeyValueStore {
  public:
    // Uses folder/fileName ("prefs.json" unless told) and loads it if present. Entries that are
    // not 32-bit whole numbers are reported one by one and read as missing; only a file that does
    // not parse at all is set aside. Locks the file's own lock beside it ("prefs.lock" for
    // "prefs.json"; at once, or at the first save when there is no folder yet) for as long as it
    // lives, so stores of different files in one folder never stand in each other's way: when
    // another store, another copy of the game, has the lock, this one says so, still loads, and
    // never writes. Creates nothing but that lock file (in an existing folder) until save().
    explicit KeyValueStore(std::filesystem::path folder, std::string fileName = "prefs.json");
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // True if the key has a value in memory.
    bool has(std::string_view key) const;
    // The key's value, or `fallback` when it has none.
    int get(std::string_view key, int fallback = 0) const;
    // Sets the value in memory only; keys must be valid UTF-8 (others are reported and ignored).
    void set(std::string_view key, int value);
    // Forgets every value in memory only; the file keeps them until save().
    void deleteAll();
    // Atomically replaces the file with the values in memory, creating the folder if needed;
    // entries that could not be read at load are written back as they were unless set since.
    // Written compactly and never over the size load() reads: entries not set since load are
    // dropped first (reported) when keeping them would pass it.
    // Returns false (and reports the path and reason) if the file could not be written; a store
    // that found another copy on its folder returns false without a further report.
    bool save();

    // Why saving failed, by what a player can do about it.
    enum class SaveFailure {
        None,
        DiskFull,       // no space left (or over the quota)
        NotWritable,    // a read-only folder, no permission, the folder is a file
        HeldElsewhere,  // another copy of the game holds the folder
        Other,
    };
    // The cause of the last save's failure (None after a save that worked).
    SaveFailure lastFailure() const { return lastFailure_; }
    // How many saves have failed over the store's life.
    int failedSaves() const { return failedSaves_; }
    // Called at every failed save, after the terminal has been told.
    void onSaveFailed(std::function<void(SaveFailure)> listener) {
        onFailure_ = std::move(listener);
    }

    // The file this store reads and writes.
    const std::filesystem::path& file() const;

  private:
    enum class Lock { None, Held, HeldElsewhere, Unavailable };

    Lock lockFolder();
    void removeLeftoverTemps() const;
    void load();
    bool setAside(const std::string& reason);
    // Takes the folder's lock when there was no folder to lock at load; false when another copy
    // holds it or has saved there since this one started (reported).
    bool lockForFirstSave();
    // The file's text: compact JSON no larger than what load() accepts, entries the game has not
    // set since load dropped (reported) when it would be; throws when even that is too large.
    std::string compose();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
    // Entries of the file that are not 32-bit integers, as JSON text, kept for the next save.
    std::map<std::string, std::string, std::less<>> unread_;
    // A damaged file that could not be moved aside: save() must not overwrite it.
    bool damagedInPlace_ = false;
    // Whether load() found anything at file_ (a later save must not replace a stranger's file).
    bool foundAtLoad_ = false;
    // Keys set() in this run: the game's own. The others are dropped first when a save would be
    // too large to read back.
    std::set<std::string, std::less<>> setSinceLoad_;
    SaveFailure lastFailure_ = SaveFailure::None;
    int failedSaves_ = 0;
    std::function<void(SaveFailure)> onFailure_;
    Lock lock_ = Lock::None;
    int lockFd_ = -1;
};

}  // namespace engine
