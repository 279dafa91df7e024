// Writes the largest centred square of a texture as a PNG file below the game's data folder
// ("RozedOzarav/Texture/NewScreen.png") each time the A key goes down.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/texture.h"

// 24-bit RGB pixels, rows from the top down, as a PNG stores them.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

class CropImage : public engine::Component {
  public:
    engine::TextureRef t;  // the source, set in the scene

    void onUpdate() override;
    // Crops `t` and writes the file; false (reported in the log) when there is no source or the
    // file cannot be written.
    bool Crop();

    // The largest centred square of `source` (its offsets rounded down), without the alpha channel.
    static RgbImage CentredSquare(const engine::Texture& source);
    // The file Crop() writes: the game's data folder, then "RozedOzarav/Texture/NewScreen.png".
    std::filesystem::path outputFile() const;
    // Encodes `image` as PNG and replaces `file` with it through a temporary file, making the
    // folders on the way; false with `error` (path and reason) when that fails.
    static bool writePng(const RgbImage& image, const std::filesystem::path& file,
                         std::string& error);

    static void reflect(engine::TypeBuilder<CropImage>& t);
};
