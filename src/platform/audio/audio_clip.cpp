#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

AudioClipRef makeClip(std::string name, int channels, std::vector<std::int16_t> samples, int rate) {
    assert(channels == 1 || channels == 2);
    assert(rate > 0);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->rate = rate;
    clip->samples = std::move(samples);
    clip->samples.resize(static_cast<std::size_t>(clip->frames()) * channels);  // whole frames
    return clip;
}

AudioClipRef makeSilentClip(std::string name, double seconds, int channels) {
    // Negative lengths count as zero; 0.5 s gives 22050 frames.
    const auto frames =
        static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * kAudioMixRate));
    return makeClip(std::move(name), channels, std::vector<std::int16_t>(frames * channels, 0));
}

}  // namespace engine
