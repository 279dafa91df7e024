// The game's generated assets as in-memory files, and writing or checking them against a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assets {

struct AssetFile {
    std::string path;  // below the asset folder, with '/' ("sounds/hit.wav")
    std::vector<std::uint8_t> bytes;
};

// The folders below the asset folder that belong to the generator alone.
inline const std::vector<std::string> kGeneratedFolders = {"flags", "textures", "sounds", "icons"};

std::vector<AssetFile> makeFlags();
std::vector<AssetFile> makeTextures();
std::vector<AssetFile> makeSounds();
// The web build's home-screen icons (192 and 512 px).
std::vector<AssetFile> makeIcons();
// Everything above, in a fixed order.
std::vector<AssetFile> makeAllAssets();

// Writes the files below `root`, creating folders; throws on an I/O error.
void writeAssets(const std::vector<AssetFile>& files, const std::filesystem::path& root);

// Problems found when comparing `files` with what lies below `root`: one line per file that is
// missing, differs, or sits in a generated folder without being generated. Empty when they match.
std::vector<std::string> checkAssets(const std::vector<AssetFile>& files,
                                     const std::filesystem::path& root);

}  // namespace assets
