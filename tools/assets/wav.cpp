/*
 * Writes a 44-byte header followed by the samples as 16-bit integers, with every number going out
 * low byte first through the same small helpers, so the result doesn't depend on the host's byte
 * order.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace assets {

namespace {

void putTag(std::vector<std::uint8_t>& out, std::string_view tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}

void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encodeWav(const Sound& sound) {
    const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sound.rate);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the
    // samples.
    putU32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);  // size of the fmt chunk
    putU16(out, 1);   // PCM
    putU16(out, 1);   // mono
    putU32(out, rate);
    putU32(out, rate * 2);  // bytes per second
    putU16(out, 2);         // bytes per sample frame
    putU16(out, 16);        // bits per sample
    putTag(out, "data");
    putU32(out, dataBytes);
    for (double s : sound.samples) {
        // Scaling by 32767 keeps both ends within 16 bits: -1.0 gives -32767 and 0.5 gives 16384,
        // as halves round away from zero.
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        putU16(out, static_cast<std::uint32_t>(
                        static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    return out;
}

}  // namespace assets
