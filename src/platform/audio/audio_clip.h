// A sound's samples, decoded once at load and shared by every source that plays it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/field_codec.h"

namespace engine {

// The rate the mixer plays at. A clip keeps its file's rate: a 22.05 kHz clip (the music) takes
// half the memory of the same at this rate, and the mixer steps through it as it plays.
inline constexpr int kAudioMixRate = 44100;

// Immutable once shared; `name` is its path below the asset folder ("sounds/hit.wav").
struct AudioClip {
    std::string name;
    // 1 (mono, heard on both sides) or 2 (left, right).
    int channels = 1;
    // Sample frames per second.
    int rate = kAudioMixRate;
    // Interleaved 16-bit samples at `rate`.
    std::vector<std::int16_t> samples;

    // Sample frames (one sample per channel).
    std::int64_t frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
    // Length in seconds.
    double duration() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0.0; }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// A clip made in code (tests, generated sounds); `samples` are interleaved at `rate`.
AudioClipRef makeClip(std::string name, int channels, std::vector<std::int16_t> samples,
                      int rate = kAudioMixRate);
// `seconds` of silence, for tests and placeholders.
AudioClipRef makeSilentClip(std::string name, double seconds, int channels = 1);

// Scene data names a clip by its path below the asset folder, or null for none. The file is
// loaded (once per process) while the scene is read; a bad name or file rejects the scene.
template <>
struct FieldCodec<AudioClipRef> {
    static FieldResult read(const Json& j, AudioClipRef& out, LoadContext& ctx);
};

}  // namespace engine
