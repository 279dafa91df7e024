#include "platform/render/texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace engine {
namespace {

std::atomic<std::uint64_t> nextTextureId{1};

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      id_(nextTextureId.fetch_add(1)) {
    assert(width >= 0 && height >= 0);
    assert(rgba_.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
}

std::shared_ptr<Texture> Texture::solid(std::string name, int width, int height, Color color) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height) * 4);
    const std::uint8_t c[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = c[i % 4];
    return std::make_shared<Texture>(std::move(name), width, height, std::move(px));
}

Color Texture::pixel(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    const std::size_t row = static_cast<std::size_t>(height_ - 1 - y);
    const std::uint8_t* p =
        &rgba_[(row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    return Color{p[0], p[1], p[2], p[3]} / 255.0f;
}

void Texture::setPixel(int x, int y, Color color) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    const std::size_t row = static_cast<std::size_t>(height_ - 1 - y);
    std::uint8_t* p =
        &rgba_[(row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    p[0] = toByte(color.r);
    p[1] = toByte(color.g);
    p[2] = toByte(color.b);
    p[3] = toByte(color.a);
    ++version_;
}

void Texture::setPixels(std::vector<std::uint8_t> rgba) {
    assert(rgba.size() == rgba_.size());
    rgba_ = std::move(rgba);
    ++version_;
}

std::shared_ptr<Texture> Texture::cropped(int x, int y, int width, int height,
                                          std::string name) const {
    const int x0 = std::clamp(x, 0, width_), x1 = std::clamp(x + std::max(width, 0), 0, width_);
    const int y0 = std::clamp(y, 0, height_), y1 = std::clamp(y + std::max(height, 0), 0, height_);
    const int w = x1 - x0, h = y1 - y0;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Rows are stored top down, so the crop's top row is image row (height - y1).
    for (int r = 0; r < h; ++r) {
        const auto srcRow = static_cast<std::size_t>(height_ - y1 + r);
        const auto* src =
            &rgba_[(srcRow * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x0)) * 4];
        std::copy(src, src + static_cast<std::size_t>(w) * 4,
                  &px[static_cast<std::size_t>(r * w) * 4]);
    }
    auto out = std::make_shared<Texture>(std::move(name), w, h, std::move(px));
    out->repeat_ = repeat_;
    return out;
}

bool Texture::hasTransparency() const {
    for (std::size_t i = 3; i < rgba_.size(); i += 4)
        if (rgba_[i] != 255) return true;
    return false;
}

std::optional<std::string> assetPathProblem(std::string_view path) {
    if (path.empty()) return "an empty path";
    if (path.front() == '/' || path.find(':') != std::string_view::npos)
        return "an absolute path (paths are relative to the asset folder)";
    if (path.find('\\') != std::string_view::npos) return "a backslash (use '/')";
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return "a \"..\" step out of the asset folder";
        start = end + 1;
    }
    return std::nullopt;
}

TextureRef loadTextureFile(const std::filesystem::path& file, std::string name,
                           std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        error = "cannot open " + file.string();
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_file(f, &w, &h, &channels, 4);
    std::fclose(f);
    if (!data) {
        error = file.string() + " is not an image: " + stbi_failure_reason();
        return nullptr;
    }
    std::vector<std::uint8_t> px(
        data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(std::move(name), w, h, std::move(px));
}

}  // namespace engine
