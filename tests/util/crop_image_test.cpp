// The screenshot crop, headless: the centred square's size and offsets, the dropped alpha, the
// file below the data folder, the A key (once per press, the file replaced), failed writes.
#include "util/crop_image.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/input_stage.h"
#include "platform/storage/key_value_store.h"
#include "util/get_readable_texture.h"
#include "util/register.h"

namespace fs = std::filesystem;

namespace {

// Each pixel names its own place: red and green the low bytes of x and y (from the bottom left),
// blue their high bits, alpha varying so that dropping it shows.
engine::TextureRef coordinates(int w, int h) {
    // The cast to size_t comes first so that the whole product is computed in that type and not in
    // int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            // Rows are stored from the top while y counts from the bottom, so row 0 holds y = h -
            // 1.
            const int y = h - 1 - row;
            std::uint8_t* p = &px[(static_cast<std::size_t>(row) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x & 255);
            p[1] = static_cast<std::uint8_t>(y & 255);
            // High bits of x fill the low half of blue and those of y the upper half, which keeps
            // places distinct up to 4095. For (1279, 719) that is 4 | (2 << 4) = 36.
            p[2] = static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 4));
            p[3] = static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : 128);
        }
    return std::make_shared<engine::Texture>("coordinates", w, h, std::move(px));
}

struct Png {
    int w = 0, h = 0, channels = 0;
    std::vector<std::uint8_t> rgb;
};

// A failed load leaves rgb empty. The pixels are converted to three channels whatever the file
// holds, while channels receives the count stored in the file, so an alpha channel would still
// show there.
Png readPng(const fs::path& file) {
    Png png;
    unsigned char* data = stbi_load(file.c_str(), &png.w, &png.h, &png.channels, 3);
    if (data) {
        png.rgb.assign(data, data + static_cast<std::size_t>(png.w) * png.h * 3);
        stbi_image_free(data);
    }
    return png;
}

// Gives each instance its own folder and removes it again. The process id separates test programs
// running side by side, the counter separates instances within one.
class TempDir {
  public:
    TempDir()
        : path(fs::temp_directory_path() /
               ("tt_crop_" + std::to_string(::getpid()) + "_" + std::to_string(next++))) {
        fs::create_directories(path);
    }
    ~TempDir() {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
    static inline int next = 0;
};

TEST(CentredSquare, SizesAndOffsetsRoundDownAndAlphaIsDropped) {
    struct Case {
        int w, h;
        int size, x0, y0;  // from the bottom left
    };
    // For 1280x720 the side is 720 and the left offset (1280 - 720) / 2 = 280. The sizes that
    // differ by one give 1 / 2, which rounds down to 0.
    const Case cases[] = {
        {1280, 720, 720, 280, 0}, {600, 900, 600, 0, 150},  {256, 256, 256, 0, 0},
        {1001, 1000, 1000, 0, 0}, {1000, 1001, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const RgbImage out = CropImage::CentredSquare(*coordinates(c.w, c.h));
        // Fatal checks, because the loop below indexes the result by the expected size.
        ASSERT_EQ(out.width, c.size);
        ASSERT_EQ(out.height, c.size);
        ASSERT_EQ(out.rgb.size(), static_cast<std::size_t>(c.size) * c.size * 3);
        int wrong = 0;
        for (int row = 0; row < c.size; ++row)
            for (int i = 0; i < c.size; ++i) {
                // Row 0 of the result is its top, so it maps to the highest y of the square: for
                // 600x900 that is 150 + 599 = 749.
                const int x = c.x0 + i, y = c.y0 + (c.size - 1 - row);
                const std::uint8_t* p = &out.rgb[(static_cast<std::size_t>(row) * c.size + i) * 3];
                // Mismatches are counted so that a wrong offset gives one failure and not one for
                // each pixel.
                wrong +=
                    p[0] != (x & 255) || p[1] != (y & 255) || p[2] != ((x >> 8) | ((y >> 8) << 4));
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Runs the component in a headless runtime with a real store, input stage and captured log. The
// folder is declared before the runtime, so it is removed only after the runtime is gone.
class CropTest : public ::testing::Test {
  protected:
    CropTest() : rt(engine::Runtime::Options{.seed = 1, .headless = true}) {
        registerUtilComponents();
        rt.setService(std::make_shared<engine::KeyValueStore>(dir.path / "data"));
        input = &rt.setService(std::make_shared<engine::Input>());
        stage = std::make_unique<engine::InputStage>(*input);
        rt.addStage(stage.get());
        crop = &rt.createObject("Cropper").addComponent<CropImage>();
        engine::log::setEnabled(true);
        // The sink captures this fixture and copies each line, since a string_view need not
        // outlive the call.
        engine::log::setSink(
            [this](engine::log::Level, std::string_view line, bool) { lines.emplace_back(line); });
        // This frame runs with the sink in place. One test compares the whole log, so an idle
        // frame must log nothing.
        rt.frame(1.0f / 60.0f);
    }
    // The sink is detached before the members go, or a later log line would write into a destroyed
    // vector.
    ~CropTest() override { engine::log::setSink({}); }

    fs::path file() const {
        return dir.path / "data" / "RozedOzarav" / "Texture" / "NewScreen.png";
    }

    TempDir dir;
    engine::Runtime rt;
    engine::Input* input = nullptr;
    std::unique_ptr<engine::InputStage> stage;
    CropImage* crop = nullptr;
    std::vector<std::string> lines;
};

TEST_F(CropTest, CropWritesTheSquareBelowTheDataFolderAndLogsTheSizes) {
    crop->t = coordinates(1280, 720);
    EXPECT_EQ(crop->outputFile(), file());
    ASSERT_TRUE(crop->Crop());
    // The last number is the pixel count of the square, 720 * 720. The source size is expected
    // twice, and any extra line fails the comparison.
    const std::vector<std::string> expected = {"w 1280 h 720", "w 1280 h 720", "c 518400"};
    EXPECT_EQ(lines, expected);

    const Png png = readPng(file());
    ASSERT_EQ(png.w, 720);
    ASSERT_EQ(png.h, 720);
    EXPECT_EQ(png.channels, 3) << "no alpha channel in the file";
    // The top-left pixel is source (280, 719); the bottom-right (999, 0).
    EXPECT_EQ(png.rgb[0], 280 & 255);
    EXPECT_EQ(png.rgb[1], 719 & 255);
    // Three bytes from the end is the red of the bottom-right pixel.
    const std::size_t last = png.rgb.size() - 3;
    EXPECT_EQ(png.rgb[last], 999 & 255);
    EXPECT_EQ(png.rgb[last + 1], 0);
    // Here y is 0 and adds nothing to blue, which leaves 999 >> 8 = 3.
    EXPECT_EQ(png.rgb[last + 2], 999 >> 8);
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
}

TEST_F(CropTest, HeldKeyCropsOnceAndANewPressReplacesTheFile) {
    crop->t = engine::Texture::solid("red", 30, 20, {1.0f, 0.0f, 0.0f, 0.5f});
    // Changes the key state and then runs one frame for the component to see it. The key stays
    // down over later frames until it is released.
    auto pressFrames = [&](bool down) {
        if (down)
            input->pressKey(engine::Key::A);
        else
            input->releaseKey(engine::Key::A);
        rt.frame(1.0f / 60.0f);
    };
    // A 30x20 source gives a 20x20 square, so each crop logs 400. Both sources have that size, and
    // one count covers them.
    auto crops = [&] { return std::count(lines.begin(), lines.end(), std::string("c 400")); };

    pressFrames(true);
    EXPECT_EQ(crops(), 1);
    Png png = readPng(file());
    ASSERT_EQ(png.w, 20);
    EXPECT_EQ(png.rgb[0], 255);
    EXPECT_EQ(png.rgb[2], 0);

    // The source changes while the key is held, so a repeated crop would show as blue in the file
    // as well as in the count.
    crop->t = engine::Texture::solid("blue", 30, 20, {0.0f, 0.0f, 1.0f, 1.0f});
    for (int i = 0; i < 10; ++i) rt.frame(1.0f / 60.0f);  // held: no further crop
    EXPECT_EQ(crops(), 1);
    EXPECT_EQ(readPng(file()).rgb[0], 255);

    // The release needs a frame of its own, otherwise the next press would not be seen as a new
    // one.
    pressFrames(false);
    pressFrames(true);
    EXPECT_EQ(crops(), 2);
    png = readPng(file());
    EXPECT_EQ(png.rgb[0], 0);
    EXPECT_EQ(png.rgb[2], 255);
}

TEST_F(CropTest, AFailedWriteIsReportedWithPathAndReasonAndLeavesNoFile) {
    crop->t = coordinates(40, 30);
    // The data folder is a plain file: the folders cannot be made.
    fs::create_directories(dir.path / "data");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // crop runs.
    std::ofstream(dir.path / "data" / "RozedOzarav") << "not a folder";
    EXPECT_FALSE(crop->Crop());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find((dir.path / "data" / "RozedOzarav" / "Texture").string()),
              std::string::npos)
        << lines.back();
    // The separator between the path and the reason.
    EXPECT_NE(lines.back().find(": "), std::string::npos);

    // The target is a folder: the rename fails and the temporary file is cleaned up.
    fs::remove(dir.path / "data" / "RozedOzarav");
    // Makes a folder, with another inside it, at the very path of the picture, so a file cannot be
    // renamed over it.
    fs::create_directories(file() / "inside");
    EXPECT_FALSE(crop->Crop());
    EXPECT_NE(lines.back().find(file().string()), std::string::npos) << lines.back();
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
    // The folder in the way must survive the failed crop.
    EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(CropTest, WithoutASourceNothingIsWritten) {
    // The fixture leaves the source unset, and the crop must then return false before it creates a
    // file.
    EXPECT_FALSE(crop->Crop());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(GetReadableTexture::GetTexture(nullptr), nullptr);
}

TEST(GetReadableTexture, HeadlessCopyHoldsTheSamePixelsInANewTexture) {
    const auto source = coordinates(13, 7);
    const auto copy = GetReadableTexture::GetTexture(source);
    // Compares the pointers: handing back the source itself would pass the pixel check below.
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->width(), 13);
    EXPECT_EQ(copy->height(), 7);
    EXPECT_TRUE(std::equal(copy->pixels().begin(), copy->pixels().end(), source->pixels().begin()));
}

}  // namespace
