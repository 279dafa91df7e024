/*
 * Holds RGBA8 images whose pixels may be absent from memory, and checks and opens the files they
 * come from. Loading reads just an image's header; data() brings the pixels in on first use, and
 * releasePixels() can drop them again while a file or a remake function can supply them. Code that
 * reads or edits pixels therefore goes through data() first, and an edit sets changed_, which
 * rules out a later release. Rows are stored top down while pixel coordinates count from the
 * bottom, so the accessors flip y.
 */
#include "platform/render/texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"

namespace engine {
namespace {

// Atomic, so textures constructed on different threads still get distinct ids.
std::atomic<std::uint64_t> nextTextureId{1};

// Clamps before scaling, so 1.7 gives 255 instead of wrapping; 0.5 becomes 127.5 and rounds up to
// 128.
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

// Opens nothing: the given size is trusted until data() decodes the file and compares.
Texture::Texture(std::string name, int width, int height, std::filesystem::path file)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      file_(std::move(file)),
      pending_(true),
      id_(nextTextureId.fetch_add(1)) {}

// Const because loading changes only the mutable cache, not what the texture stands for. A remake
// function is preferred over the file, and any failure ends in the magenta fill, which has the
// expected size so that callers can index it as usual.
std::vector<std::uint8_t>& Texture::data() const {
    if (!pending_) return rgba_;
    // Cleared before the attempt, so a failed load is not repeated on every read; only a release
    // makes the next read try again.
    pending_ = false;
    const std::size_t bytes =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    if (remake_) {
        rgba_ = remake_();
        if (rgba_.size() == bytes) return rgba_;
    } else {
        int w = 0, h = 0, channels = 0;
        stbi_uc* px = nullptr;
        if (std::FILE* f = std::fopen(file_.c_str(), "rb")) {
            // The final 4 makes stb expand every image to RGBA; channels receives the file's own
            // count and is not used.
            px = stbi_load_from_file(f, &w, &h, &channels, 4);
            std::fclose(f);
        }
        // The size was fixed at construction and all row arithmetic relies on it, so an image that
        // now has other dimensions is refused.
        const bool fits = px && w == width_ && h == height_;
        if (fits) rgba_.assign(px, px + bytes);
        if (px) stbi_image_free(px);
        if (fits) return rgba_;
    }
    // The file changed or broke since it was first read: show magenta rather than crash.
    log::reportError("texture " + (remake_ ? name_ : file_.string()) +
                     " can no longer be read; drawn in magenta");
    rgba_.assign(bytes, 0);
    // Green stays 0 from the assign, giving 255, 0, 255, 255 for each pixel.
    for (std::size_t i = 0; i < bytes; i += 4) rgba_[i] = rgba_[i + 2] = rgba_[i + 3] = 255;
    return rgba_;
}

std::shared_ptr<Texture> Texture::remakeable(std::string name, int width, int height,
                                             std::vector<std::uint8_t> rgba,
                                             std::function<std::vector<std::uint8_t>()> remake) {
    // The pixels start out in memory, so remake is first called by a read that follows a release.
    auto t = std::make_shared<Texture>(std::move(name), width, height, std::move(rgba));
    t->remake_ = std::move(remake);
    return t;
}

bool Texture::releasePixels() const {
    // Refuses when there is no source to restore from, when an edit would be lost, or when the
    // pixels are already out.
    if ((file_.empty() && !remake_) || changed_ || pending_) return false;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // Spans obtained from pixels() dangle afterwards.
    std::vector<std::uint8_t>().swap(rgba_);
    pending_ = true;
    return true;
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
    data();
    // Flips y to the stored order: in an image 4 high, y 0 is row 3 and y 3 is row 0.
    const std::size_t row = static_cast<std::size_t>(height_ - 1 - y);
    const std::uint8_t* p =
        &rgba_[(row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    return Color{p[0], p[1], p[2], p[3]} / 255.0f;
}

void Texture::setPixel(int x, int y, Color color) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    // The load has to come before the write, or a later one would replace the edited pixel with
    // the file's.
    data();
    const std::size_t row = static_cast<std::size_t>(height_ - 1 - y);
    std::uint8_t* p =
        &rgba_[(row * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    p[0] = toByte(color.r);
    p[1] = toByte(color.g);
    p[2] = toByte(color.b);
    p[3] = toByte(color.a);
    changed_ = true;
    ++version_;
}

void Texture::setPixels(std::vector<std::uint8_t> rgba) {
    assert(rgba.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    // Replaced wholesale: the file is not read, now or later (it would overwrite these).
    pending_ = false;
    rgba_ = std::move(rgba);
    changed_ = true;
    ++version_;
}

std::shared_ptr<Texture> Texture::cropped(int x, int y, int width, int height,
                                          std::string name) const {
    // Both edges are clamped separately, so the part outside is cut off rather than shifted: in an
    // image 10 wide, x -2 with width 5 gives 0 to 3, three pixels. A negative width counts as 0.
    const int x0 = std::clamp(x, 0, width_), x1 = std::clamp(x + std::max(width, 0), 0, width_);
    const int y0 = std::clamp(y, 0, height_), y1 = std::clamp(y + std::max(height, 0), 0, height_);
    const int w = x1 - x0, h = y1 - y0;
    data();
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Rows are stored top down, so the crop's top row is image row (height - y1).
    for (int r = 0; r < h; ++r) {
        // With an image 10 high, y 2 and height 3, y1 is 5 and rows 5, 6 and 7 are copied, which
        // are y 4, 3 and 2.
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

// Looks at every fourth byte, the alpha, and stops at the first below 255; pixels not in memory
// are loaded for it.
bool Texture::hasTransparency() const {
    data();
    for (std::size_t i = 3; i < rgba_.size(); i += 4)
        if (rgba_[i] != 255) return true;
    return false;
}

std::optional<std::string> assetPathProblem(std::string_view path) {
    if (path.empty()) return "an empty path";
    // A colon is refused anywhere in the path, which also covers drive prefixes such as "C:".
    if (path.front() == '/' || path.find(':') != std::string_view::npos)
        return "an absolute path (paths are relative to the asset folder)";
    if (path.find('\\') != std::string_view::npos) return "a backslash (use '/')";
    std::size_t start = 0;
    // Compares whole segments, so "a/../b" is refused while "a..b" passes. The last segment ends
    // at path.size(), which moves start past the end and stops the loop.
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
    // Only the header now; the pixels are decoded when something first needs them.
    int w = 0, h = 0, channels = 0;
    // The size found here becomes the one data() later holds the decoded image to.
    const int ok = stbi_info_from_file(f, &w, &h, &channels);
    std::fclose(f);
    if (!ok || w <= 0 || h <= 0) {
        error = file.string() + " is not an image: " + stbi_failure_reason();
        return nullptr;
    }
    return std::make_shared<Texture>(std::move(name), w, h, file);
}

}  // namespace engine
