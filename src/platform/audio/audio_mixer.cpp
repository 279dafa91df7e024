/*
 * Sums the active voices of a fixed table into stereo output. Starting fills a free slot, mixing
 * advances its cursor, and a voice that ends or is stopped only loses its active flag. Its clip
 * stays until releaseFinished runs or the slot is reused, which keeps freeing memory out of mix.
 */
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
    free->cursor = 0;
    free->channels = clip->channels;
    free->volume = volume;
    free->loop = loop;
    // An empty clip is accepted but never becomes active, since mix reads a sample before it
    // checks the end.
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
        // Scales 16-bit samples to -1..1: a sample of 16384 at volume 0.5 adds 0.25.
        const float gain = v.volume * kScale;
        for (int i = 0; i < frames; ++i) {
            const std::int16_t* s = v.data + v.cursor * v.channels;
            out[2 * i] += s[0] * gain;
            out[2 * i + 1] += s[v.channels - 1] * gain;  // mono feeds both sides
            // The end is checked after every frame, so a loop continues within the same buffer
            // without a gap.
            if (++v.cursor >= v.frames) {
                if (!v.loop) {
                    v.active = false;
                    break;
                }
                v.cursor = 0;
            }
        }
    }
    // Clamped after summing, so voices can cancel out first; two at 0.8 give 1.6, cut to 1.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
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
