// A PNG written by the game (a screenshot, a crop), read back as 8-bit RGB for pixel checks.
// Link the test with libstb (pkg-config "stb").
#pragma once

#include <stb/stb_image.h>

#include <cstddef>
#include <filesystem>
#include <vector>

namespace testing_support {

struct Screenshot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // Pixel with the origin at the top left, as the PNG stores it.
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
    }
};

// Empty (0 x 0) when the file cannot be read.
inline Screenshot loadScreenshot(const std::filesystem::path& file) {
    Screenshot s;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &s.w, &s.h, &channels, 3);
    if (!data) return {};
    s.rgb.assign(data, data + static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h) * 3);
    stbi_image_free(data);
    return s;
}

}  // namespace testing_support
