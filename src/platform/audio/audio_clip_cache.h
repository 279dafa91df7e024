// Loads each clip file once and hands out the same shared clip to everyone who names it. Names are
// paths below the asset folder; nothing outside it can be named.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace engine {

// The normalised form of a clip name ("sounds/./hit.wav" -> "sounds/hit.wav"), or empty with
// `error` set when the name is empty, absolute or has a ".." component.
std::string checkClipName(std::string_view name, std::string& error);

class AudioClipCache {
  public:
    // The process's cache. Scene data reaches clips through it because a field reader sees the
    // asset folder but not the runtime; clips are immutable, so sharing them across runtimes is
    // safe.
    static AudioClipCache& shared();

    // The clip `name` below `assetRoot`, read and decoded on the first request. Null with `error`
    // (naming the file) for a bad name or a missing or bad file; failures are not remembered, so
    // a fixed file loads on the next try.
    AudioClipRef load(const std::filesystem::path& assetRoot, std::string_view name,
                      std::string& error);
    // Clips held; each file counts once.
    std::size_t size() const;
    // Forgets every clip (sources playing one keep it alive); the next load reads the file again.
    void clear();

  private:
    mutable std::mutex mutex_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;  // by absolute, normalised file path
};

}  // namespace engine
