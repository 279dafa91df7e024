/*
 * Lets a scene object start, stop and query its sounds. The source holds settings only; voices and
 * their positions belong to the audio system, which is looked up on each call. Without that
 * service, playing does nothing and queries answer false or 0.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace engine {

AudioSystem* AudioSource::system() const {
    AudioSystem* s = runtime().findService<AudioSystem>();
    // Playing, stopping and queries all pass through here, so the system has been joined to this
    // runtime before it is used.
    if (s) s->join(runtime());
    return s;
}

bool AudioSource::canPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    // As in the engines this game's code comes from: an inactive source stays quiet.
    log::warning(std::string("AudioSource on \"") + object().path() + "\": " + what +
                 " ignored, the source is not active and enabled");
    return false;
}

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::play() {
    // The clip is tested first, so a source without one returns without a warning.
    if (!clip || !canPlay("play")) return;
    if (AudioSystem* s = system()) s->startVoice(*this, clip, 1.0f, false);
}

void AudioSource::stop() {
    // Has no canPlay test, because onDisable calls it and an inactive source must still be able to
    // stop.
    if (AudioSystem* s = system()) s->stopVoices(*this, true);
}

void AudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c || !canPlay("playOneShot")) return;
    // The final true marks a one-shot, where play passes false; the scale goes along separately
    // and is not multiplied by the source's volume here.
    if (AudioSystem* s = system()) s->startVoice(*this, c, volumeScale, true);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* s = system();
    return s && s->hasVoices(*this);
}

float AudioSource::time() const {
    const AudioSystem* s = system();
    return s ? static_cast<float>(s->clipTime(*this)) : 0.0f;
}

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("loop", &AudioSource::loop);
    t.field("playOnEnable", &AudioSource::playOnEnable);
    t.field("music", &AudioSource::music);
    t.op("Play", &AudioSource::play);
    t.op("Stop", &AudioSource::stop);
}

void registerAudioComponents() { TypeRegistry::instance().add<AudioSource>("AudioSource"); }

}  // namespace engine
