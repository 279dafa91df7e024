// The game's mixer feeding Web Audio: the page's audio graph pulls stereo frames from the mixer on
// the main thread (the only thread of the web build). Browsers start sound only after a touch or a
// key, so the audio context is made (and resumed) on the first one; until then the voices wait.
#pragma once

#include <memory>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_mixer.h"

namespace engine::web {

class WebAudioBackend final : public AudioBackend {
  public:
    // Null when the page has no Web Audio (the caller falls back to silence).
    static std::unique_ptr<WebAudioBackend> open();
    ~WebAudioBackend() override;

    const char* name() const override { return "web"; }
    void start(VoiceId id, const AudioClipRef& clip, float volume, bool loop) override;
    void change(VoiceId id, float volume, bool loop) override;
    void stop(VoiceId id) override;
    void setPaused(bool paused) override;
    void update() override;

    // Called by the page's audio graph for `frames` interleaved stereo frames.
    void mix(float* out, int frames) { mixer_.mix(out, frames); }

  private:
    WebAudioBackend() = default;
    AudioMixer mixer_;
};

}  // namespace engine::web
