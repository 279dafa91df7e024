/*
 * Passes sounds from scene sources to the backend and keeps a bounded history of them. A source
 * describes a sound by its object's path, clip name, volume and frame number, and the system hands
 * that to the backend before storing it. Without an audio service in the runtime, sources make no
 * sound and report no error.
 */
#include "platform/audio/audio.h"

#include "platform/core/runtime.h"

namespace engine {

void AudioSystem::setPaused(bool paused) {
    paused_ = paused;
    backend_->setPaused(paused);
}

void AudioSystem::play(PlayedSound sound) {
    backend_->play(sound);
    // At 4096 entries the oldest 1024 go at once, leaving 3072 before the new one is added, so the
    // costly shift is rare. countPlayed therefore sees recent sounds only.
    if (played_.size() >= 4096) played_.erase(played_.begin(), played_.begin() + 1024);
    played_.push_back(std::move(sound));
}

int AudioSystem::countPlayed(const std::string& clip) const {
    int n = 0;
    for (const auto& p : played_) n += p.clip == clip;
    return n;
}

AudioSystem* AudioSource::system() const { return runtime().findService<AudioSystem>(); }

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::play() {
    playing_ = clip != nullptr;
    if (!clip) return;
    if (AudioSystem* s = system())
        s->play({object().path(), clip->name, volume, false, runtime().time().frameCount});
}

void AudioSource::stop() {
    // play sets this flag and playOneShot does not, so a source that has only fired one-shots
    // sends no stop.
    if (!playing_) return;
    playing_ = false;
    if (AudioSystem* s = system()) s->stop(object().path());
}

void AudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c) return;
    if (AudioSystem* s = system())
        s->play({object().path(), c->name, volume * volumeScale, true, runtime().time().frameCount});
}

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("loop", &AudioSource::loop);
    t.field("playOnEnable", &AudioSource::playOnEnable);
    t.op("Play", &AudioSource::play);
    t.op("Stop", &AudioSource::stop);
}

void registerAudioComponents() { TypeRegistry::instance().add<AudioSource>("AudioSource"); }

FieldResult FieldCodec<AudioClipRef>::read(const Json& j, AudioClipRef& out, LoadContext&) {
    if (j.is_null()) {
        out.reset();
        return {};
    }
    if (!j.is_string()) return fieldTypeError("a sound file name or null", j);
    // Only the name is stored and no file is opened, so a name without a file is no error here.
    auto clip = std::make_shared<AudioClip>();
    clip->name = j.get<std::string>();
    out = std::move(clip);
    return {};
}

}  // namespace engine
