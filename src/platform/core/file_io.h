// The one way the game reads a file it ships: opened without waiting (a FIFO or a device put where
// a file belongs cannot hang the game), read only when it is a regular file, and never past a size
// stated for its kind (a huge or endless file cannot use up memory). And the one way it writes an
// output the player named: whole or reported, never waited on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The most the game reads of each kind of file; anything larger is not one of its files.
namespace file_limits {
inline constexpr std::size_t kScene = std::size_t{32} << 20;
inline constexpr std::size_t kBuildList = std::size_t{1} << 20;
inline constexpr std::size_t kCatalogue = std::size_t{4} << 20;
inline constexpr std::size_t kTexture = std::size_t{32} << 20;
inline constexpr std::size_t kSound = std::size_t{64} << 20;
inline constexpr std::size_t kFont = std::size_t{32} << 20;
inline constexpr std::size_t kSmallData = std::size_t{4} << 20;  // materials, the ads list
}  // namespace file_limits

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Unreadable };

// Reads `file` whole into `bytes` when it is a regular file of at most `maxBytes`. Otherwise
// `error` names the file and says why ("<file>: no such file", "<file>: not a regular file",
// "<file>: larger than N bytes", "<file>: cannot be read (reason)").
FileRead readFileBounded(const std::filesystem::path& file, std::size_t maxBytes,
                         std::string& bytes, std::string& error);
FileRead readFileBounded(const std::filesystem::path& file, std::size_t maxBytes,
                         std::vector<unsigned char>& bytes, std::string& error);

// Writes `bytes` as the whole of `file`, without waiting: a FIFO with no reader, or a reader that
// stops taking data, is an error, as is a full disk. On failure `error` names the file and the
// reason, and a regular file left part-written is removed.
bool writeFileWhole(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace engine
