// What makes sound heard. The audio system owns the state of every voice (cursors, what played)
// and tells a backend only what to start, change and stop, so every backend shows the same state.
#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.h"

namespace engine {

// Names one playing sound; never reused within an audio system.
using VoiceId = std::uint64_t;

// Called on the main thread only.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // "silent", "sdl", ...: for the log and diagnostics.
    virtual const char* name() const = 0;
    // Starts voice `id` at the beginning of `clip` (kept alive by the backend while it plays).
    virtual void start(VoiceId id, const AudioClipRef& clip, float volume, bool loop) = 0;
    // Volume (0 to 1) or loop flag changed while it plays.
    virtual void change(VoiceId id, float volume, bool loop) = 0;
    // Cuts the voice now; an unknown or finished id is ignored.
    virtual void stop(VoiceId id) = 0;
    // The global pause: every voice holds its place until resumed.
    virtual void setPaused(bool paused) = 0;
    // Once a frame: a chance to release what the device has finished with.
    virtual void update() {}
};

// Plays nothing: headless runs and tests, and the fallback when no sound device opens.
class SilentAudioBackend final : public AudioBackend {
  public:
    const char* name() const override { return "silent"; }
    void start(VoiceId, const AudioClipRef&, float, bool) override {}
    void change(VoiceId, float, bool) override {}
    void stop(VoiceId) override {}
    void setPaused(bool) override {}
};

}  // namespace engine
