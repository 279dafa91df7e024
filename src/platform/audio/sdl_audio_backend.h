// The sound device through SDL2: a callback on SDL's audio thread mixes the playing voices.
// Window mode only; headless runs keep the silent backend and never start SDL audio.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_mixer.h"

namespace engine {

class SdlAudioBackend final : public AudioBackend {
  public:
    // Opens the default device (44.1 kHz stereo float; SDL converts to what the device takes).
    // Null with `error` set when SDL audio or the device cannot start.
    static std::unique_ptr<SdlAudioBackend> open(std::string& error);
    ~SdlAudioBackend() override;

    const char* name() const override { return "sdl"; }
    void start(VoiceId id, const AudioClipRef& clip, float volume, bool loop) override;
    void change(VoiceId id, float volume, bool loop) override;
    void stop(VoiceId id) override;
    void setPaused(bool paused) override;
    void update() override;

  private:
    SdlAudioBackend() = default;
    static void callback(void* self, unsigned char* stream, int bytes);
    // The device's lock guards the mixer against the callback; held only for a few field writes.
    class Lock;

    std::uint32_t device_ = 0;
    AudioMixer mixer_;
};

// The window's backend: SDL when a sound device opens, else silent after one log line saying why
// (no sound card, CI, a virtual display).
std::unique_ptr<AudioBackend> openDeviceAudio();

}  // namespace engine
