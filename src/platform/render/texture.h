// Textures: RGBA8 pixels kept on the CPU (so code can read and crop them, headless too) and
// uploaded to the GPU lazily by the window's texture cache when something draws them. A texture
// read from an image file and never changed lets go of its pixels once uploaded: they come back
// from the file if something reads them again, so a window does not hold every image twice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_codec.h"
#include "platform/core/math.h"

namespace engine {

class Texture {
  public:
    // `rgba` holds width * height * 4 bytes, rows from the top of the image down (file order).
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    // An image file whose size is known and whose pixels are read on first use: a headless run
    // that never looks at a texture never pays for decoding it.
    Texture(std::string name, int width, int height, std::filesystem::path file);
    // Pixels that `remake` can make again (a font atlas rebuilt from its glyphs), so they may be
    // let go once uploaded, as an image file's are. `remake` must give the same pixels each time.
    static std::shared_ptr<Texture> remakeable(std::string name, int width, int height,
                                               std::vector<std::uint8_t> rgba,
                                               std::function<std::vector<std::uint8_t>()> remake);
    // A texture of one colour (placeholders, tests).
    static std::shared_ptr<Texture> solid(std::string name, int width, int height, Color color);

    // The asset path it was loaded from ("textures/table_0.png"), or the name it was made with.
    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows from the top of the image down, 4 bytes a pixel. Decoding may find the file damaged and
    // make the texture a small stand-in: read the size after the pixels.
    std::span<const std::uint8_t> pixels() const { return data(); }
    // Pixel at (x, y) counted from the bottom left, as UVs and screen points are; 0..1 per channel.
    // Asserts that the point lies inside.
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color color);
    // Replaces every pixel; `rgba` must keep the same size.
    void setPixels(std::vector<std::uint8_t> rgba);
    // A copy of the rectangle whose bottom-left pixel is (x, y), clipped to the image (a rectangle
    // wholly outside gives a 0 x 0 texture). The copy keeps the repeat setting.
    std::shared_ptr<Texture> cropped(int x, int y, int width, int height, std::string name) const;
    // True when some pixel is not fully opaque.
    bool hasTransparency() const;

    // Tiles when UVs leave 0..1 (the default) or clamps to the edge.
    bool repeat() const { return repeat_; }
    void setRepeat(bool on) {
        repeat_ = on;
        ++version_;
    }

    // Process-unique, never reused: the GPU cache keys on it.
    std::uint64_t id() const { return id_; }
    // Bumped by every change, so the GPU copy is refreshed before the next draw.
    std::uint64_t version() const { return version_; }

    // Frees the CPU pixels when they can be had again (from the image file, or remade) and nothing
    // changed them since; true when it did. The GPU cache calls it after an upload.
    bool releasePixels() const;
    // Whether the pixels are in memory now (false before the first read and after a release).
    bool pixelsInMemory() const { return !pending_; }

  private:
    // The pixels, decoded from the file first if they are not yet.
    std::vector<std::uint8_t>& data() const;

    std::string name_;
    // Mutable: a file that fails to decode becomes a small stand-in of its own size.
    mutable int width_ = 0;
    mutable int height_ = 0;
    mutable std::vector<std::uint8_t> rgba_;
    std::filesystem::path file_;  // the image file the pixels came from, if any
    std::function<std::vector<std::uint8_t>()> remake_;  // or what makes them again
    mutable bool pending_ = false;  // pixels not in memory: not read yet, or released
    bool changed_ = false;          // edited since made or read: no longer to be had again
    mutable bool standIn_ = false;  // the file failed to decode: the stand-in is what it is
    bool repeat_ = true;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using TextureRef = std::shared_ptr<Texture>;

// Why `path` may not name an asset (empty, absolute, a ".." step, a backslash), or nullopt when it
// is a plain relative path inside the asset folder.
std::optional<std::string> assetPathProblem(std::string_view path);

// The widest and tallest image the game takes, pixels.
inline constexpr int kMaxTextureSide = 8192;

// A PNG file (the one format the game ships) of at most kMaxTextureSide a side, as RGBA8; null
// with `error` set ("cannot open ...", "... is not an image: ...") when it is not one. Only the
// header is read now; pixels that then fail to decode are a small magenta stand-in.
// `name` becomes the texture's name.
TextureRef loadTextureFile(const std::filesystem::path& file, std::string name, std::string& error);

// Scene data names a texture by its path below the asset folder ("textures/table_0.png"), or null.
template <>
struct FieldCodec<TextureRef> {
    static FieldResult read(const Json& j, TextureRef& out, LoadContext& ctx);
};

}  // namespace engine
