// Mono sound buffers and their WAV encoding (16-bit PCM, little endian, the plain 44-byte header
// that every loader reads).
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

struct Sound {
    int rate = 22050;             // samples per second
    std::vector<double> samples;  // -1..1; values beyond are clipped when encoded
};

std::vector<std::uint8_t> encodeWav(const Sound& sound);

}  // namespace assets
