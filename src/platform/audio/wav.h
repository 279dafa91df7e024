// WAV files: a RIFF reader for 8- and 16-bit PCM, mono or stereo, at any common rate, read into
// 16-bit samples at the file's rate; and a 16-bit writer for the tools that make the game's sounds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace engine {

// Decodes a WAV file image into a clip named `name`, at the file's rate. On failure returns null
// and sets `error` to a message that starts with `name`.
std::shared_ptr<AudioClip> decodeWav(std::span<const std::uint8_t> bytes, std::string_view name,
                                     std::string& error);

// Reads and decodes `file`; the clip is named `name`, which also starts every error message.
std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& file, std::string_view name,
                                       std::string& error);

// A 16-bit PCM WAV image of interleaved `samples` (`channels` of them per frame) at `rate` Hz.
std::vector<std::uint8_t> encodeWav16(std::span<const std::int16_t> samples, int channels,
                                      int rate);

}  // namespace engine
