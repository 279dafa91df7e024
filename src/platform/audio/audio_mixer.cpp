#include "platform/audio/audio_mixer.h"

#include <algorithm>

namespace engine {

AudioMixer::Voice* AudioMixer::find(VoiceId id) {
    // Finished slots keep their old id, so the active test is what makes a late change or stop do
    // nothing.
    for (auto& v : voices_)
        if (v.active && v.id == id) return &v;
    return nullptr;
}

bool AudioMixer::start(VoiceId id, const AudioClipRef& clip, float volume, bool loop) {
    if (!clip) return false;
    auto free =
        std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.active; });
    if (free == voices_.end()) return false;
    free->id = id;
    free->clip = clip;
    free->data = clip->samples.data();
    free->frames = clip->frames();
    free->position = 0;
    free->step =
        clip->rate > 0 ? (static_cast<std::uint64_t>(clip->rate) << 32) / kAudioMixRate : kOne;
    free->channels = clip->channels;
    free->volume = volume;
    free->loop = loop;
    free->active = free->frames > 0;
    return true;
}

void AudioMixer::change(VoiceId id, float volume, bool loop) {
    if (Voice* v = find(id)) {
        v->volume = volume;
        v->loop = loop;
    }
}

void AudioMixer::stop(VoiceId id) {
    if (Voice* v = find(id)) v->active = false;
}

void AudioMixer::mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    if (paused_) return;
    constexpr float kScale = 1.0f / 32768.0f;
    for (Voice& v : voices_) {
        if (!v.active) continue;
        if (v.step != kOne) {
            mixStepped(v, out, frames);
            continue;
        }
        const float gain = v.volume * kScale;
        auto cursor = static_cast<std::int64_t>(v.position >> 32);
        for (int i = 0; i < frames; ++i) {
            const std::int16_t* s = v.data + cursor * v.channels;
            out[2 * i] += s[0] * gain;
            out[2 * i + 1] += s[v.channels - 1] * gain;  // mono feeds both sides
            if (++cursor >= v.frames) {
                if (!v.loop) {
                    v.active = false;
                    break;
                }
                cursor = 0;
            }
        }
        v.position = static_cast<std::uint64_t>(cursor) << 32;
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// A clip at another rate: each mixed frame lies between two of the clip's, weighted by the
// distance; the last frame is held, or a loop leads back into its first.
void AudioMixer::mixStepped(Voice& v, float* out, int frames) {
    constexpr float kScale = 1.0f / 32768.0f;
    constexpr float kFraction = 1.0f / 4294967296.0f;
    const float gain = v.volume * kScale;
    const auto end = static_cast<std::uint64_t>(v.frames) << 32;
    const int last = v.channels - 1;
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::int64_t>(v.position >> 32);
        const std::int64_t next = at + 1 < v.frames ? at + 1 : (v.loop ? 0 : at);
        const std::int16_t* a = v.data + at * v.channels;
        const std::int16_t* b = v.data + next * v.channels;
        const float f = static_cast<float>(v.position & (kOne - 1)) * kFraction;
        out[2 * i] += (a[0] + (b[0] - a[0]) * f) * gain;
        out[2 * i + 1] += (a[last] + (b[last] - a[last]) * f) * gain;  // mono feeds both sides
        v.position += v.step;
        if (v.position >= end) {
            if (!v.loop) {
                v.active = false;
                return;
            }
            v.position %= end;  // a clip shorter than a step wraps more than once
        }
    }
}

void AudioMixer::releaseFinished() {
    for (auto& v : voices_)
        if (!v.active && v.clip) {
            v.clip.reset();
            v.data = nullptr;
        }
}

int AudioMixer::activeVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

}  // namespace engine
