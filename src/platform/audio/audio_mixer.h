// Mixes playing voices into a stereo float buffer at kAudioMixRate; a clip at another rate is
// stepped through with linear interpolation as it plays. Not thread-safe by itself: the device
// backend calls it under the device's lock, from the main thread and the audio callback.
#pragma once

#include <array>
#include <cstdint>

#include "platform/audio/audio_backend.h"

namespace engine {

class AudioMixer {
  public:
    // Voices heard at once; a sound started while all are busy is dropped.
    static constexpr int kMaxVoices = 64;

    // False when every voice is busy (or `clip` is null).
    bool start(VoiceId id, const AudioClipRef& clip, float volume, bool loop);
    void change(VoiceId id, float volume, bool loop);
    void stop(VoiceId id);
    void setPaused(bool paused) { paused_ = paused; }
    // Writes `frames` stereo frames (2 floats each), clamped to [-1, 1]; silence while paused.
    // Allocates nothing and frees nothing, so it may run in the audio callback.
    void mix(float* out, int frames);
    // Drops the clips of finished voices (main thread: a clip's last owner may free it here).
    void releaseFinished();
    // Voices still sounding.
    int activeVoices() const;

  private:
    struct Voice {
        VoiceId id = 0;
        AudioClipRef clip;  // set and released on the main thread only
        const std::int16_t* data = nullptr;
        std::int64_t frames = 0;
        // The position in the clip and the clip frames per mixed frame, both in 1/2^32 frames.
        std::uint64_t position = 0;
        std::uint64_t step = kOne;
        int channels = 1;
        float volume = 1.0f;
        bool loop = false;
        bool active = false;
    };
    static constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
    Voice* find(VoiceId id);
    static void mixStepped(Voice& v, float* out, int frames);
    std::array<Voice, kMaxVoices> voices_{};
    bool paused_ = false;
};

}  // namespace engine
