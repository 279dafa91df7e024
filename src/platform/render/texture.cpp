#include "platform/render/texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "platform/core/file_io.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Atomic, so textures constructed on different threads still get distinct ids.
std::atomic<std::uint64_t> nextTextureId{1};

// What a texture whose pixels cannot be had shows instead: small, whatever its file claimed.
constexpr int kStandInSize = 8;

// Only PNG is shipped; its header gives the size before anything is allocated.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Empty when `bytes` start as a PNG whose IHDR gives a size within the cap (then in w, h).
std::string pngProblem(const std::vector<unsigned char>& bytes, int& w, int& h) {
    if (bytes.size() < 33 ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin()))
        return "not a PNG file";
    if (bigEndian32(&bytes[8]) != 13 ||
        std::string_view(reinterpret_cast<const char*>(&bytes[12]), 4) != "IHDR")
        return "a PNG file without its header";
    const std::uint32_t width = bigEndian32(&bytes[16]), height = bigEndian32(&bytes[20]);
    if (width == 0 || height == 0) return "an empty image";
    if (width > kMaxTextureSide || height > kMaxTextureSide)
        return std::to_string(width) + "x" + std::to_string(height) + " pixels, over the " +
               std::to_string(kMaxTextureSide) + " a side the game takes";
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return {};
}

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

std::vector<std::uint8_t>& Texture::data() const {
    if (!pending_) return rgba_;
    pending_ = false;
    const std::size_t bytes =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    if (remake_) {
        rgba_ = remake_();
        if (rgba_.size() == bytes) return rgba_;
    } else {
        int w = 0, h = 0, channels = 0;
        stbi_uc* px = nullptr;
        std::vector<unsigned char> encoded;
        std::string why;
        if (readFileBounded(file_, file_limits::kTexture, encoded, why) == FileRead::Ok &&
            pngProblem(encoded, w, h).empty() && w == width_ && h == height_)
            px = stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &w, &h,
                                       &channels, 4);
        const bool fits = px && w == width_ && h == height_;
        if (fits) rgba_.assign(px, px + bytes);
        if (px) stbi_image_free(px);
        if (fits) return rgba_;
    }
    // The file is damaged or changed since its header was read: a small magenta square rather
    // than a crash, or an allocation of whatever size the header claimed.
    log::reportError("texture " + (remake_ ? name_ : file_.string()) +
                     " can no longer be read; drawn as a small magenta square");
    width_ = height_ = kStandInSize;
    const std::size_t standIn = std::size_t{kStandInSize} * kStandInSize * 4;
    rgba_.assign(standIn, 0);
    for (std::size_t i = 0; i < standIn; i += 4) rgba_[i] = rgba_[i + 2] = rgba_[i + 3] = 255;
    standIn_ = true;  // not to be released and read again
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
    if ((file_.empty() && !remake_) || changed_ || standIn_ || pending_) return false;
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
    std::vector<unsigned char> bytes;
    std::string why;
    if (readFileBounded(file, file_limits::kTexture, bytes, why) != FileRead::Ok) {
        error = "cannot open " + why;
        return nullptr;
    }
    // Only the header now; the pixels are decoded when something first needs them.
    int w = 0, h = 0;
    if (const std::string problem = pngProblem(bytes, w, h); !problem.empty()) {
        error = file.string() + " is not an image: " + problem;
        return nullptr;
    }
    return std::make_shared<Texture>(std::move(name), w, h, file);
}

}  // namespace engine
