// The crop through the GPU, in a real window (Mesa's software renderer, under Xvfb when there is
// no display): the read-back of a real texture matches its CPU pixels exactly, and the file the
// crop writes from it is the centred square.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/gl_textures.h"
#include "platform/render/window.h"
#include "platform/storage/key_value_store.h"
#include "util/crop_image.h"
#include "util/get_readable_texture.h"

namespace fs = std::filesystem;

namespace {

class CropWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!window.open({.title = "crop test", .width = 320, .height = 200}, error))
            GTEST_SKIP() << "no window: " << error;
    }
    engine::Window window;
};

TEST_F(CropWindowTest, ReadBackOfARealTextureMatchesItsPixels) {
    // The hit effect: transparent texels, which the read-back must keep as they are.
    std::string error;
    const auto texture = engine::loadTextureFile(
        fs::path(TT_SOURCE_DIR) / "assets/textures/hit_effect.png", "hit", error);
    ASSERT_TRUE(texture) << error;
    // Draw-cache first, as a texture on screen would be.
    ASSERT_NE(window.textures().glName(texture), 0u);
    // The upload let go of the CPU pixels; the comparison below reads them back from the file.
    EXPECT_FALSE(texture->pixelsInMemory());
    const auto copy = GetReadableTexture::readBack(texture, window.textures());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->width(), texture->width());
    EXPECT_EQ(copy->height(), texture->height());
    EXPECT_TRUE(
        std::equal(copy->pixels().begin(), copy->pixels().end(), texture->pixels().begin()));

    // A non-square one, through the crop component.
    const fs::path dir =
        fs::temp_directory_path() / ("tt_crop_window_" + std::to_string(::getpid()));
    engine::Runtime rt(engine::Runtime::Options{.seed = 1, .headless = false});
    rt.setService(std::make_shared<engine::KeyValueStore>(dir));
    rt.setService(std::shared_ptr<engine::GlTextures>(std::shared_ptr<void>(), &window.textures()));
    auto& crop = rt.createObject("Cropper").addComponent<CropImage>();
    const auto flag = engine::loadTextureFile(
        fs::path(TT_SOURCE_DIR) / "assets/textures/table_0.png", "table_0", error);
    ASSERT_TRUE(flag) << error;
    crop.t = flag;
    ASSERT_TRUE(crop.Crop());
    const RgbImage expected = CropImage::CentredSquare(*flag);
    int w = 0, h = 0, n = 0;
    unsigned char* data =
        stbi_load((dir / "RozedOzarav/Texture/NewScreen.png").c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(data);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(w, expected.width);
    EXPECT_EQ(h, expected.height);
    EXPECT_TRUE(std::equal(expected.rgb.begin(), expected.rgb.end(), data));
    stbi_image_free(data);
    fs::remove_all(dir);
}

}  // namespace
