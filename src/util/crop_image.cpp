#include "util/crop_image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/gl_textures.h"
#include "platform/storage/key_value_store.h"
#include "util/get_readable_texture.h"

namespace {
void logSize(const engine::Texture& texture) {
    engine::log::info("w " + std::to_string(texture.width()) + " h " +
                      std::to_string(texture.height()));
}

// The stb callback: `context` is the vector passed to stbi_write_png_to_func. It appends instead
// of assigning, so the PNG comes out whole even when delivered in several pieces.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

void CropImage::onUpdate() {
    // Without an input service the key is never looked at; Crop() can still be called directly.
    auto* input = runtime().findService<engine::Input>();
    if (input && input->getKeyDown(engine::Key::A)) Crop();
}

RgbImage CropImage::CentredSquare(const engine::Texture& source) {
    // For 1920x1080 the side is 1080 and the offsets are 420 and 0. For 5x4 the side is 4 and the
    // left offset 1 / 2 = 0, so the spare column is cut from the right.
    const int s = std::min(source.width(), source.height());
    // Offsets from the bottom left, rounded down: an odd margin leaves its extra pixel at the
    // right or top.
    const auto block =
        source.cropped((source.width() - s) / 2, (source.height() - s) / 2, s, s, source.name());
    RgbImage out;
    out.width = block->width();
    out.height = block->height();
    const auto px = block->pixels();
    // Four bytes a pixel become three: a 2x2 block has 16 bytes in and 12 out.
    out.rgb.resize(px.size() / 4 * 3);
    for (std::size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) {
        out.rgb[j] = px[i];
        out.rgb[j + 1] = px[i + 1];
        out.rgb[j + 2] = px[i + 2];
    }
    return out;
}

std::filesystem::path CropImage::outputFile() const {
    // The folder of the game's saves, which --data-dir moves.
    std::filesystem::path data;
    if (auto* store = runtime().findService<engine::KeyValueStore>())
        data = store->file().parent_path();
    else
        data = engine::defaultDataDir("tabletennis");
    return data / "RozedOzarav" / "Texture" / "NewScreen.png";
}

bool CropImage::writePng(const RgbImage& image, const std::filesystem::path& file,
                         std::string& error) {
    std::vector<std::uint8_t> png;
    if (image.width <= 0 || image.height <= 0 ||
        !stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 3, image.rgb.data(),
                                image.width * 3)) {
        error = "cannot encode a " + std::to_string(image.width) + "x" +
                std::to_string(image.height) + " PNG for " + file.string();
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Tests the error code and not the return value, which is also false when the folders already
    // exist.
    if (ec) {
        error = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // Written beside the target and renamed over it, so the file is always whole: old or new.
    std::filesystem::path temp = file;
    // Appends to the file name, giving NewScreen.png.tmp in the same folder, so the rename stays
    // within one file system.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temp.string() + ": " + std::strerror(errno);
            return false;
        }
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        // Closing flushes the buffer, so a full disk shows up in the test below, before the old
        // picture is replaced.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string() + ": " + std::strerror(errno);
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

bool CropImage::Crop() {
    const std::filesystem::path file = outputFile();
    if (!t) {
        engine::log::reportError("CropImage on " + object().path() +
                                 ": no texture to crop, nothing written to " + file.string());
        return false;
    }
    logSize(*t);
    // Without a GlTextures service this passes null and the copy is made from the CPU pixels.
    const engine::TextureRef readable =
        GetReadableTexture::GetTexture(t, runtime().findService<engine::GlTextures>());
    logSize(*readable);
    const RgbImage square = CentredSquare(*readable);
    engine::log::info("c " + std::to_string(square.width * square.height));
    std::string error;
    if (!writePng(square, file, error)) {
        engine::log::reportError("CropImage: " + error);
        return false;
    }
    return true;
}

void CropImage::reflect(engine::TypeBuilder<CropImage>& t) {
    t.field("t", &CropImage::t);
    t.op("Crop", &CropImage::Crop);
}
