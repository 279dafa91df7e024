#include "platform/audio/wav.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

#include "platform/core/file_io.h"

namespace engine {
namespace {

// Joins the bytes low one first, whatever the host's byte order or the pointer's alignment: 0x44
// 0xAC gives 0xAC44, which is 44100.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would not fit a
    // signed int when shifted by 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Compares exactly four bytes, so `p` needs four readable ones and a short tag keeps its space, as
// in "fmt ".
bool tagIs(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The name brings its own leading space, so it can follow the number directly, and an unknown tag
// adds nothing.
const char* formatName(std::uint16_t tag) {
    switch (tag) {
        case 2:
            return " (ADPCM)";
        case 3:
            return " (IEEE float)";
        case 6:
            return " (A-law)";
        case 7:
            return " (mu-law)";
        case 0x55:
            return " (MP3)";
        default:
            return "";
    }
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Returns null so that a caller can report and leave in one statement.
std::shared_ptr<AudioClip> fail(std::string& error, std::string_view name,
                                const std::string& what) {
    error = std::string(name) + ": " + what;
    return nullptr;
}

// The "fmt " and "data" chunks of a RIFF WAVE file; `why` says what is wrong when one is missing.
struct Chunks {
    std::optional<Format> fmt;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::string why;
};

Chunks findChunks(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    const std::uint8_t* d = bytes.data();
    Chunks c;
    // Chunks are walked to the end of the file rather than to the RIFF size, which some writers
    // leave wrong; "fmt " and "data" may come in any order with others between them.
    std::size_t pos = 12;
    // Each pass needs a whole 8-byte chunk header. The walk stops once both chunks are found, so
    // whatever follows them is not examined.
    while (pos + 8 <= size && !(c.fmt && c.data)) {
        const std::uint8_t* chunk = d + pos;
        const std::size_t chunkSize = u32(chunk + 4);
        const std::size_t body = pos + 8;
        // The loop condition keeps body within size, so this subtraction cannot wrap, while adding
        // a huge chunkSize to body could where size_t has 32 bits.
        if (chunkSize > size - body) {
            c.why = "truncated: the \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                    "\" chunk needs " + std::to_string(chunkSize) + " bytes, " +
                    std::to_string(size - body) + " are left";
            return c;
        }
        if (tagIs(chunk, "fmt ")) {
            // The fields read below end at byte 16 of the chunk.
            if (chunkSize < 16) {
                c.why = "the \"fmt \" chunk is too short";
                return c;
            }
            Format f;
            f.tag = u16(d + body);
            f.channels = u16(d + body + 2);
            f.rate = u32(d + body + 4);
            f.blockAlign = u16(d + body + 12);
            f.bits = u16(d + body + 14);
            // WAVE_FORMAT_EXTENSIBLE carries the real format in the first two bytes of its GUID.
            if (f.tag == kFormatExtensible) {
                // The GUID takes bytes 24 to 39 of the chunk, so 40 are needed.
                if (chunkSize < 40) {
                    c.why = "the extensible \"fmt \" chunk is too short";
                    return c;
                }
                f.tag = u16(d + body + 24);
            }
            c.fmt = f;
        } else if (tagIs(chunk, "data")) {
            // Points into the caller's bytes without copying, so they must outlive the Chunks. An
            // empty chunk still counts as found, with size 0.
            c.data = d + body;
            c.dataSize = chunkSize;
        }
        // A 5-byte chunk moves on by 6. If a last odd chunk lacks its padding byte, pos ends one
        // past size, which the check below does not take for a truncated header.
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to an even size
    }
    // Reached with a chunk missing and 1 to 7 bytes left, too few for another header.
    if (!(c.fmt && c.data) && pos < size)
        c.why = "truncated: the file ends inside a chunk header";
    else if (!c.fmt)
        c.why = "no \"fmt \" chunk";
    else if (!c.data)
        c.why = "no \"data\" chunk";
    return c;
}

// Empty when the format is one we read; else why not.
std::string unsupported(const Format& f) {
    if (f.tag != kFormatPcm)
        return "unsupported format " + std::to_string(f.tag) + formatName(f.tag) +
               "; only 8- or 16-bit PCM is read";
    if (f.bits != 8 && f.bits != 16)
        return "unsupported " + std::to_string(f.bits) + "-bit PCM; only 8- or 16-bit is read";
    if (f.channels != 1 && f.channels != 2)
        return "unsupported channel count " + std::to_string(f.channels) + "; mono or stereo only";
    if (f.rate < 4000 || f.rate > 192000)
        return "unsupported sample rate " + std::to_string(f.rate) + " Hz";
    if (f.blockAlign != f.channels * (f.bits / 8))
        return "bad block alignment " + std::to_string(f.blockAlign) + " for " +
               std::to_string(f.channels) + " channel(s) of " + std::to_string(f.bits) + " bits";
    return {};
}

}  // namespace

std::shared_ptr<AudioClip> decodeWav(std::span<const std::uint8_t> bytes, std::string_view name,
                                     std::string& error) {
    if (bytes.size() < 12 || !tagIs(bytes.data(), "RIFF") || !tagIs(bytes.data() + 8, "WAVE"))
        return fail(error, name, "not a RIFF WAVE file");
    const Chunks c = findChunks(bytes);
    if (!c.why.empty()) return fail(error, name, c.why);
    const Format& f = *c.fmt;
    if (std::string why = unsupported(f); !why.empty()) return fail(error, name, why);

    // A partial frame at the end (a writer's off-by-one) is dropped rather than refused.
    const int bytesPerSample = f.bits / 8;
    const std::size_t frames = c.dataSize / static_cast<std::size_t>(f.blockAlign);
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(f.channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (bytesPerSample == 1)
            samples[i] = static_cast<std::int16_t>((static_cast<int>(c.data[i]) - 128) * 256);
        else
            samples[i] = static_cast<std::int16_t>(u16(c.data + 2 * i));
    }

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->channels = f.channels;
    clip->rate = static_cast<int>(f.rate);
    clip->samples = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& file, std::string_view name,
                                       std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    switch (readFileBounded(file, file_limits::kSound, bytes, why)) {
        case FileRead::Ok:
            return decodeWav(bytes, name, error);
        case FileRead::Missing:
            return fail(error, name, "no such file (looked for " + file.string() + ")");
        default:
            return fail(error, name, "cannot read " + why);
    }
}

// Expects interleaved samples and writes a 44-byte header before them. Two bytes per sample keep
// the data size even, so no padding byte is needed.
std::vector<std::uint8_t> encodeWav16(std::span<const std::int16_t> samples, int channels,
                                      int rate) {
    std::vector<std::uint8_t> out;
    // Keeps the low 16 bits of `v` and writes the low byte first; put32 builds on it in the same
    // order.
    const auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.reserve(44 + dataBytes);
    tag("RIFF");
    // The RIFF size leaves out the tag and the size field itself: 44 - 8 = 36 header bytes plus
    // the data.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(kFormatPcm);
    put16(static_cast<std::uint32_t>(channels));
    put32(static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
    put32(static_cast<std::uint32_t>(rate * channels * 2));
    put16(static_cast<std::uint32_t>(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    for (std::int16_t s : samples) put16(static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace engine
