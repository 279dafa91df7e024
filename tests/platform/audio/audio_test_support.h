// Helpers for the audio tests: WAV images with chosen header fields, a temporary asset folder,
// and a log capture.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace audio_test {

// A RIFF WAVE image; every header field can be set wrong on purpose.
struct WavSpec {
    std::uint16_t format = 1;  // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
    std::vector<std::uint8_t> data;
    bool extensible = false;
    bool withFmt = true;
    bool withData = true;
    bool junkFirst = false;  // an odd-sized chunk before "fmt ", to test padding
    std::size_t cut = 0;     // bytes dropped from the end
};

inline void put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(static_cast<std::uint8_t>(v));
    o.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}
inline void tag(std::vector<std::uint8_t>& o, const char* t) { o.insert(o.end(), t, t + 4); }

inline std::vector<std::uint8_t> makeWav(const WavSpec& s) {
    std::vector<std::uint8_t> body;
    tag(body, "WAVE");
    if (s.junkFirst) {
        tag(body, "LIST");
        put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
    }
    const std::uint16_t align = s.blockAlign >= 0
                                    ? static_cast<std::uint16_t>(s.blockAlign)
                                    : static_cast<std::uint16_t>(s.channels * s.bits / 8);
    if (s.withFmt) {
        tag(body, "fmt ");
        put32(body, s.extensible ? 40 : 16);
        put16(body, s.extensible ? 0xFFFE : s.format);
        put16(body, s.channels);
        put32(body, s.rate);
        put32(body, s.rate * align);
        put16(body, align);
        put16(body, s.bits);
        if (s.extensible) {
            put16(body, 22);
            put16(body, s.bits);
            put32(body, 0);
            put16(body, s.format);  // the GUID's first two bytes carry the format
            body.insert(body.end(), 14, 0);
        }
    }
    if (s.withData) {
        tag(body, "data");
        put32(body, static_cast<std::uint32_t>(s.data.size()));
        body.insert(body.end(), s.data.begin(), s.data.end());
        if (s.data.size() & 1) body.push_back(0);
    }
    std::vector<std::uint8_t> out;
    tag(out, "RIFF");
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    out.resize(out.size() - std::min(s.cut, out.size()));
    return out;
}

inline std::vector<std::uint8_t> pcm16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> o;
    for (auto v : samples) put16(o, static_cast<std::uint16_t>(v));
    return o;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tt_audio_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::filesystem::path path_;
};

// Collects log lines while it lives.
class LogCapture {
  public:
    LogCapture() {
        engine::log::setSink(
            [this](engine::log::Level, std::string_view m, bool) { lines.emplace_back(m); });
    }
    ~LogCapture() { engine::log::setSink({}); }
    std::vector<std::string> lines;
};

}  // namespace audio_test
