/*
 * Turns clip names from scene data into shared, decoded clips. A name is checked and normalised,
 * joined to the asset folder to form the key, and looked up under a lock; the file is read only
 * when the key is new. Errors travel back as text, which the field reader turns into a field
 * error.
 */
#include "platform/audio/audio_clip_cache.h"

#include "platform/audio/wav.h"

namespace engine {

std::string checkClipName(std::string_view name, std::string& error) {
    const std::filesystem::path p{std::string(name)};
    if (name.empty()) {
        error = "empty sound file name";
        return {};
    }
    if (p.has_root_path()) {
        error = std::string(name) +
                ": a sound file is named by its path below the asset folder, "
                "not by an absolute path";
        return {};
    }
    // Tested before normalising, which would hide the step up: "a/../b.wav" is refused although it
    // would become "b.wav". Whole components are compared, so "..hit.wav" passes.
    for (const auto& part : p)
        if (part == "..") {
            error = std::string(name) + ": \"..\" is not allowed in a sound file name";
            return {};
        }
    std::string normal = p.lexically_normal().generic_string();
    // Catches names that denote a folder, such as "sounds/" or "./".
    if (normal.empty() || normal == "." || normal.back() == '/') {
        error = std::string(name) + ": not a file name";
        return {};
    }
    return normal;
}

AudioClipCache& AudioClipCache::shared() {
    static AudioClipCache cache;
    return cache;
}

AudioClipRef AudioClipCache::load(const std::filesystem::path& assetRoot, std::string_view name,
                                  std::string& error) {
    const std::string normal = checkClipName(name, error);
    if (normal.empty()) return nullptr;
    if (assetRoot.empty()) {
        error = std::string(name) + ": no asset folder is set";
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(assetRoot, ec).lexically_normal();
    const std::filesystem::path file = root / normal;
    const std::string key = file.generic_string();

    // The lock stays held while the file is read, so two threads asking for the same new clip
    // decode it once; the price is that requests for other clips wait too.
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    AudioClipRef clip = loadWavFile(file, normal, error);
    if (clip) clips_.emplace(key, clip);
    return clip;
}

std::size_t AudioClipCache::size() const {
    std::lock_guard lock(mutex_);
    return clips_.size();
}

void AudioClipCache::clear() {
    std::lock_guard lock(mutex_);
    clips_.clear();
}

FieldResult FieldCodec<AudioClipRef>::read(const Json& j, AudioClipRef& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return {};
    }
    if (!j.is_string()) return fieldTypeError("a sound file name or null", j);
    std::string error;
    AudioClipRef clip = AudioClipCache::shared().load(std::filesystem::path(ctx.assetRoot()),
                                                      j.get<std::string>(), error);
    // Returns before `out` is assigned, so a failed load leaves the field's earlier clip in place.
    if (!clip) return FieldError{"", error};
    out = std::move(clip);
    return {};
}

}  // namespace engine
