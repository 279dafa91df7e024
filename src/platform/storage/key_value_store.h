// Durable integer settings and progress (coins, unlocked levels, options), kept as one small
// JSON file that is replaced atomically, so a crash or power cut never leaves a torn save.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/storage/data_dir.h"

namespace engine {

class KeyValueStore {
  public:
    // Uses folder/"prefs.json" and loads it if present; a damaged file is set aside and reported.
    // Creates nothing until save().
    explicit KeyValueStore(std::filesystem::path folder);

    // True if the key has a value in memory.
    bool has(std::string_view key) const;
    // The key's value, or `fallback` when it has none.
    int get(std::string_view key, int fallback = 0) const;
    // Sets the value in memory only; keys must be valid UTF-8 (others are reported and ignored).
    void set(std::string_view key, int value);
    // Forgets every value in memory only; the file keeps them until save().
    void deleteAll();
    // Atomically replaces the file with the values in memory, creating the folder if needed.
    // Returns false (and reports the path and reason) if the file could not be written.
    bool save();

    // The file this store reads and writes.
    const std::filesystem::path& file() const;

  private:
    void removeLeftoverTemps() const;
    void load();
    bool setAside(const std::string& reason);

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
    // A damaged file that could not be moved aside: save() must not overwrite it.
    bool damagedInPlace_ = false;
};

}  // namespace engine
