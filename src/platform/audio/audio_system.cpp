#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/audio/audio_clip_cache.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Climbs to the root before adding any name, so the path reads from the root down, as in
// "Table/Ball". It appends to `out`, so the caller clears the buffer first.
void appendPath(std::string& out, const Transform& t) {
    if (const Transform* parent = t.parent()) {
        appendPath(out, *parent);
        out += '/';
    }
    out += t.object().name();
}

}  // namespace

// The frame stage of a joined system. It is a service of the runtime, so it lives exactly as long
// as the runtime's list of stages needs it, while the audio system may be held elsewhere too.
class AudioClock final : public FrameStage {
  public:
    explicit AudioClock(std::weak_ptr<AudioSystem> audio) : audio_(std::move(audio)) {}
    ~AudioClock() override {
        // A system held elsewhere can outlive the runtime and must not keep a pointer to it. If
        // the system went first, the lock fails and nothing is touched.
        if (auto a = audio_.lock()) a->runtime_ = nullptr;
    }
    void beginFrame(Runtime& runtime) override {
        if (auto a = audio_.lock()) a->update(runtime.time().unscaledDeltaTime);
    }
    bool drives(const AudioSystem& audio) const { return audio_.lock().get() == &audio; }

  private:
    std::weak_ptr<AudioSystem> audio_;
};

// Puts the silent backend in place of a null one, so the other methods call backend_ without a
// check.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {
    voices_.reserve(64);
    log_.reserve(kPlayedLog);
    pathBuffer_.reserve(128);
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::install(Runtime& runtime, std::unique_ptr<AudioBackend> backend) {
    // The shared_ptr must exist before join(), which takes a weak pointer to the system from it.
    auto& audio = runtime.setService(std::make_shared<AudioSystem>(std::move(backend)));
    audio.join(runtime);
    return audio;
}

void AudioSystem::join(Runtime& runtime) {
    // Makes repeated joins to the same runtime cheap.
    if (runtime_ == &runtime) return;
    auto self = weak_from_this();
    assert(!self.expired() && "an audio system joins a runtime only when owned by a shared_ptr");
    // Where asserts are compiled out, a system without a shared_ptr owner stays unjoined.
    if (self.expired()) return;
    if (AudioClock* old = runtime.findService<AudioClock>()) {
        // This runtime already has a clock for this system, which joined another one since. Only
        // the pointer moves back; a second clock would advance the voices twice a frame.
        if (old->drives(*this)) {
            runtime_ = &runtime;
            return;
        }
        runtime.removeStage(old);  // the system it drove was replaced
    }
    auto& clock = runtime.setService(std::make_shared<AudioClock>(std::move(self)));
    runtime.addStage(&clock);
    runtime_ = &runtime;
}

AudioClipRef AudioSystem::loadClip(std::string_view name, std::string& error) const {
    if (!runtime_) {
        error = std::string(name) +
                ": the audio system is not attached to a runtime (see AudioSystem::join)";
        return nullptr;
    }
    return AudioClipCache::shared().load(runtime_->assetRoot(), name, error);
}

void AudioSystem::setPaused(bool paused) {
    if (paused == paused_) return;
    // The backend hears only of changes in "paused or suspended". Pausing while suspended goes
    // from true to true and sends nothing, and so does unpausing while still suspended.
    const bool before = paused_ || suspended_;
    paused_ = paused;
    if (before != (paused_ || suspended_)) backend_->setPaused(paused_ || suspended_);
}

void AudioSystem::setSuspended(bool suspended) {
    if (suspended == suspended_) return;
    const bool before = paused_ || suspended_;
    suspended_ = suspended;
    if (before != (paused_ || suspended_)) backend_->setPaused(paused_ || suspended_);
}

void AudioSystem::setChannelVolume(AudioChannel channel, float volume) {
    // std::clamp would let a NaN through to every voice of the channel, so a volume that is not
    // finite becomes 1.
    channels_[index(channel)].volume =
        std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    pushVolumes();
}

void AudioSystem::setChannelMuted(AudioChannel channel, bool muted) {
    channels_[index(channel)].muted = muted;
    pushVolumes();
}

// Muting leaves the stored volume alone, so unmuting brings back the old level.
float AudioSystem::channelGain(AudioChannel channel) const {
    const Channel& c = channels_[index(channel)];
    return c.muted ? 0.0f : c.volume;
}

void AudioSystem::pushVolumes() {
    for (Voice& v : voices_) {
        if (sourceGone(v)) continue;  // the next update drops it
        float volume = 1.0f;
        bool loop = false;
        effective(v, volume, loop);
        // An exact float compare is enough: unchanged inputs give the same product again, and the
        // backend is spared a call.
        if (volume == v.volume && loop == v.loop) continue;
        v.volume = volume;
        v.loop = loop;
        backend_->change(v.id, volume, loop);
    }
}

// The owner is tested first because v.source may dangle once it has expired. A voice played by
// name has no source and so is never gone.
bool AudioSystem::sourceGone(const Voice& v) const {
    if (!v.source) return false;
    return v.owner.expired() || v.source->isDestroyed();
}

AudioChannel AudioSystem::channelOf(const Voice& v) const {
    return v.source && v.source->music ? AudioChannel::Music : AudioChannel::Effects;
}

// Follows v.source, so the source must be alive; update() and pushVolumes() test sourceGone()
// first. A source at 0.5 with a one-shot scale of 0.5 on a channel at 0.8 gives 0.2. A one-shot
// never loops, even on a looping source.
void AudioSystem::effective(const Voice& v, float& volume, bool& loop) const {
    const float gain = channelGain(channelOf(v));
    if (!v.source) {
        volume = v.volumeScale * gain;
        loop = false;
        return;
    }
    volume = std::clamp(v.source->volume, 0.0f, 1.0f) * v.volumeScale * gain;
    loop = !v.oneShot && v.source->loop;
}

void AudioSystem::update(float realSeconds) {
    backend_->update();
    // While paused the time step is 0 but the pass still runs, so volume changes and vanished
    // sources are handled during a pause. A negative step counts as 0.
    const double dt = paused_ || suspended_ ? 0.0 : std::max(0.0f, realSeconds);
    std::erase_if(voices_, [&](Voice& v) {
        if (sourceGone(v)) {
            // The backend has its own copy of the voice, which would sound on after the source is
            // gone.
            backend_->stop(v.id);
            return true;
        }
        float volume = 1.0f;
        bool loop = false;
        effective(v, volume, loop);
        if (volume != v.volume || loop != v.loop) {
            v.volume = volume;
            v.loop = loop;
            backend_->change(v.id, volume, loop);
        }
        v.time += dt;
        const double length = v.clip->duration();
        if (v.time < length) return false;
        // v.loop was refreshed above, so a loop switched off ends here instead of wrapping. A 2 s
        // clip at 2.05 s goes on from 0.05, and fmod also copes with a frame longer than the clip.
        // An empty clip ends even when looping, as fmod by 0 gives NaN.
        if (v.loop && length > 0.0) {
            v.time = std::fmod(v.time, length);
            return false;
        }
        // The backend ends its own copy at the clip's end; telling it to stop could cut the tail
        // that its buffer still holds.
        return true;
    });
}

// Needs a clip that is not null. The voice is moved into the list last, because the backend call
// and the log still read it. The logged volume includes the channel's gain, so a play on a muted
// channel is logged at 0.
VoiceId AudioSystem::startVoice(Voice voice, const std::string* object, std::int64_t frame) {
    voice.id = nextId_++;
    effective(voice, voice.volume, voice.loop);
    backend_->start(voice.id, voice.clip, voice.volume, voice.loop);
    record(object, intern(voice.clip->name), voice.volume, voice.oneShot, frame);
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

void AudioSystem::startVoice(AudioSource& source, const AudioClipRef& clip, float volumeScale,
                             bool oneShot) {
    // Keeps a source to one clip voice at a time, which clipTime() relies on; one-shots are left
    // to overlap.
    if (!oneShot) stopVoices(source, false);
    Voice v;
    v.source = &source;
    v.owner = source.weak_from_this();
    v.clip = clip;
    // Only the lower end is limited: a scale of 2 on a source at full volume gives 2.
    v.volumeScale = std::max(0.0f, volumeScale);
    v.oneShot = oneShot;
    // The buffer keeps its capacity between plays, so building a path seldom allocates.
    pathBuffer_.clear();
    appendPath(pathBuffer_, source.transform());
    startVoice(std::move(v), intern(pathBuffer_), source.runtime().time().frameCount);
}

void AudioSystem::play(PlayedSound sound) {
    std::string error;
    AudioClipRef clip = loadClip(sound.clip, error);
    if (!clip) {
        log::reportError("audio: " + error);
        return;
    }
    const std::string* label = intern(sound.object);
    Voice v;
    v.label = label;
    v.clip = std::move(clip);
    v.volumeScale = std::clamp(sound.volume, 0.0f, 1.0f);
    v.oneShot = true;
    startVoice(std::move(v), label, runtime_ ? runtime_->time().frameCount : sound.frame);
}

// v.source is only compared, not followed, so an outdated address does no harm here.
bool AudioSystem::owns(const Voice& v, const AudioSource& source) const {
    return v.source == &source && !v.owner.expired();
}

void AudioSystem::stopVoices(const AudioSource& source, bool oneShotsToo) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (!owns(v, source) || (v.oneShot && !oneShotsToo)) return false;
        backend_->stop(v.id);
        return true;
    });
}

// A source's voice is matched by the path its object has now, a voice played by name by the label
// it was given at the start.
void AudioSystem::stop(const std::string& object) {
    std::erase_if(voices_, [&](const Voice& v) {
        const bool match =
            v.source ? !sourceGone(v) && v.source->object().path() == object : *v.label == object;
        if (match) backend_->stop(v.id);
        return match;
    });
}

void AudioSystem::stopAll() {
    for (const Voice& v : voices_) backend_->stop(v.id);
    voices_.clear();
}

bool AudioSystem::hasVoices(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return owns(v, source); });
}

// The first match is the answer, since a source has at most one voice that is not a one-shot.
double AudioSystem::clipTime(const AudioSource& source) const {
    for (const Voice& v : voices_)
        if (owns(v, source) && !v.oneShot) return v.time;
    return 0.0;
}

// Nodes of a std::set stay put when others are added, and nothing here erases from it, so the
// pointers held by voices and log records stay valid.
const std::string* AudioSystem::intern(std::string_view text) {
    auto it = names_.find(text);
    if (it == names_.end()) it = names_.emplace(text).first;
    return &*it;
}

// Once the log is full, logHead_ marks the oldest record, which the new one replaces. With 4096
// records and the head at 0, the next play lands in slot 0 and the head moves to 1.
void AudioSystem::record(const std::string* object, const std::string* clip, float volume,
                         bool oneShot, std::int64_t frame) {
    const Record r{object, clip, volume, oneShot, frame};
    if (log_.size() < kPlayedLog) {
        log_.push_back(r);
        return;
    }
    log_[logHead_] = r;
    logHead_ = (logHead_ + 1) % kPlayedLog;
}

std::vector<PlayedSound> AudioSystem::played() const {
    std::vector<PlayedSound> out;
    out.reserve(log_.size());
    for (std::size_t i = 0; i < log_.size(); ++i) {
        // While the log is still filling the head is 0 and this is plain order; once full, reading
        // starts at the oldest record.
        const Record& r = log_[(logHead_ + i) % log_.size()];
        out.push_back({*r.object, *r.clip, r.volume, r.oneShot, r.frame});
    }
    return out;
}

void AudioSystem::clearPlayed() {
    log_.clear();
    // The head must go back with the log, or played() would start in the middle while the log
    // refills.
    logHead_ = 0;
}

int AudioSystem::countPlayed(const std::string& clip) const {
    int n = 0;
    for (const Record& r : log_) n += *r.clip == clip;
    return n;
}

std::vector<VoiceState> AudioSystem::voices() const {
    std::vector<VoiceState> out;
    out.reserve(voices_.size());
    for (const Voice& v : voices_)
        out.push_back({v.id, v.source, v.clip, v.time, v.volume, v.loop, v.oneShot, channelOf(v)});
    return out;
}

}  // namespace engine
