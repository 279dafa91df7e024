/*
 * Plays an AudioMixer through an SDL2 audio device. SDL's audio thread pulls samples through
 * callback(), while the other calls edit the mixer under the device lock, so the two never touch
 * it at once. open() builds the backend and starts the device, and openDeviceAudio() falls back to
 * silence when that fails.
 */
#include "platform/audio/sdl_audio_backend.h"

#include <SDL.h>

#include "platform/core/log.h"

namespace engine {

// Holds the device lock for a scope, so every way out releases it. A copy would unlock twice,
// hence none is allowed.
class SdlAudioBackend::Lock {
  public:
    explicit Lock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~Lock() { SDL_UnlockAudioDevice(device_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    SDL_AudioDeviceID device_;
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The backend needs a fixed heap address before the device opens, because SDL hands that
    // address to each callback.
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    SDL_AudioSpec want{};
    want.freq = kAudioMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms: a hit is heard with the frame that made it
    want.callback = &SdlAudioBackend::callback;
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the device's format, so the mixer has one format.
    backend->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (backend->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused; the callbacks begin with this call.
    SDL_PauseAudioDevice(backend->device_, 0);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::callback(void* self, unsigned char* stream, int bytes) {
    // SDL holds the device lock around this call.
    auto* backend = static_cast<SdlAudioBackend*>(self);
    // The mixer counts frames, not bytes: a stereo float frame takes 8 bytes, so 4096 bytes are
    // 512 frames.
    backend->mixer_.mix(reinterpret_cast<float*>(stream),
                        bytes / static_cast<int>(2 * sizeof(float)));
}

void SdlAudioBackend::start(VoiceId id, const AudioClipRef& clip, float volume, bool loop) {
    Lock lock(device_);
    mixer_.start(id, clip, volume, loop);
}

void SdlAudioBackend::change(VoiceId id, float volume, bool loop) {
    Lock lock(device_);
    mixer_.change(id, volume, loop);
}

void SdlAudioBackend::stop(VoiceId id) {
    Lock lock(device_);
    mixer_.stop(id);
}

void SdlAudioBackend::setPaused(bool paused) {
    Lock lock(device_);
    mixer_.setPaused(paused);
}

void SdlAudioBackend::update() {
    Lock lock(device_);
    mixer_.releaseFinished();
}

// The result is never null, so the caller needs no case for a missing device.
std::unique_ptr<AudioBackend> openDeviceAudio() {
    std::string error;
    if (auto sdl = SdlAudioBackend::open(error)) return sdl;
    log::warning("audio: no sound device (" + error + "); the game plays silently");
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
