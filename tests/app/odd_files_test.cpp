// Files the game reads that are not what they should be: a pipe, a device, a folder, a file far
// too large. Each loader refuses them at once, naming the file; none waits or reads on for good.
// Pictures are PNG of a bounded size, checked before anything is allocated; a catalogue keeps its
// good entries when one is odd; an output that nothing reads is an error, not a wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game_process.h"
#include "platform/audio/wav.h"
#include "platform/core/build_list.h"
#include "platform/core/file_io.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/render/texture.h"
#include "platform/ui/localization.h"

namespace {

using app_test::TestDir;
namespace fs = std::filesystem;

// Each loader, by the path it reads; the error it gives, empty when it took the file.
struct Loader {
    const char* kind;
    const char* fileName;
    std::size_t limit;
    std::function<std::string(const fs::path&)> load;
};

const std::vector<Loader>& loaders() {
    static const std::vector<Loader> all = {
        {"scene", "scene.json", engine::file_limits::kScene,
         [](const fs::path& p) {
             std::string text, error;
             engine::SceneLoader::readFile(p, text, error);
             return error;
         }},
        {"build list", "build.json", engine::file_limits::kBuildList,
         [](const fs::path& p) {
             std::string error;
             engine::BuildList::load(p, error);
             return error;
         }},
        {"catalogue", "xx.json", engine::file_limits::kCatalogue,
         [](const fs::path& p) {
             std::string error;
             engine::useLanguage(p.parent_path(), "xx", &error);
             return error;
         }},
        {"texture", "picture.png", engine::file_limits::kTexture,
         [](const fs::path& p) {
             std::string error;
             engine::loadTextureFile(p, "picture", error);
             return error;
         }},
        {"sound", "sound.wav", engine::file_limits::kSound,
         [](const fs::path& p) {
             std::string error;
             engine::loadWavFile(p, "sound", error);
             return error;
         }},
    };
    return all;
}

// The odd things that can stand where a file belongs.
struct Odd {
    const char* what;
    std::function<void(const fs::path&, std::size_t limit)> make;
};

const std::vector<Odd> kOdd = {
    {"a FIFO", [](const fs::path& p, std::size_t) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"a link to /dev/zero",
     [](const fs::path& p, std::size_t) { fs::create_symlink("/dev/zero", p); }},
    {"a link to /dev/urandom",
     [](const fs::path& p, std::size_t) { fs::create_symlink("/dev/urandom", p); }},
    {"a folder", [](const fs::path& p, std::size_t) { fs::create_directory(p); }},
    {"a sparse file past the limit",
     [](const fs::path& p, std::size_t limit) {
         std::ofstream(p).put('{');
         fs::resize_file(p, limit + 1);
     }},
};

TEST(OddFiles, EveryLoaderRefusesWhatIsNotABoundedRegularFile) {
    for (const Loader& l : loaders()) {
        for (const Odd& o : kOdd) {
            SCOPED_TRACE(std::string(l.kind) + " that is " + o.what);
            TestDir dir;
            const fs::path file = dir / l.fileName;
            o.make(file, l.limit);
            const std::string error = l.load(file);
            EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        }
    }
}

std::string bigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A PNG signature and header claiming `w` x `h`, then `rest`.
std::string pngHeader(std::uint32_t w, std::uint32_t h, const std::string& rest = "") {
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + "IHDR" + bigEndian(w) +
           bigEndian(h) + std::string("\x08\x06\x00\x00\x00", 5) + bigEndian(0) + rest;
}

TEST(OddFiles, PicturesAreCheckedBeforeTheyAreAllocated) {
    const struct {
        const char* what;
        std::string bytes;
        const char* error;  // empty: taken (pixels decoded later)
    } cases[] = {
        {"a GIF", "GIF89a\x10\x00\x10\x00\x80\x00\x00", "not a PNG"},
        {"a BMP", std::string("BM\x36\x00\x00\x00", 6) + std::string(60, '\0'), "not a PNG"},
        {"a PNG of 100000 x 100000", pngHeader(100000, 100000), "over the 8192"},
        {"a PNG one pixel too wide", pngHeader(8193, 16), "over the 8192"},
        {"a PNG of 0 x 5", pngHeader(0, 5), "empty"},
        {"a PNG cut after its signature", std::string("\x89PNG\r\n\x1a\n", 8), "not a PNG"},
        {"a PNG whose pixels are garbage", pngHeader(8192, 8192, std::string(64, 'x')), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        const std::string file = dir.write("p.png", c.bytes);
        std::string error;
        const engine::TextureRef t = engine::loadTextureFile(file, "p", error);
        if (*c.error) {
            EXPECT_EQ(t, nullptr);
            EXPECT_NE(error.find(file), std::string::npos) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_NE(t, nullptr) << error;
        EXPECT_EQ(t->width(), 8192);
        // The pixels fail to decode: a small stand-in, not 256 MB of magenta.
        const auto px = t->pixels();
        EXPECT_EQ(t->width(), 8);
        EXPECT_EQ(t->height(), 8);
        EXPECT_EQ(px.size(), 8u * 8u * 4u);
        EXPECT_FALSE(t->releasePixels());
    }
    // A real picture of the game still loads at its size.
    std::string error;
    const auto ball =
        engine::loadTextureFile(fs::path(TT_SOURCE_DIR) / "assets/textures/ball.png", "b", error);
    ASSERT_NE(ball, nullptr) << error;
    EXPECT_GT(ball->pixels().size(), 64u * 4u);
    EXPECT_EQ(ball->pixels().size(), std::size_t(ball->width()) * ball->height() * 4);
}

TEST(OddFiles, ACatalogueKeepsItsGoodEntriesAndNamesEachOddOne) {
    TestDir dir;
    dir.write("xx.json", R"({"开始比赛": "Play", "商店": 5, "退出": null, "评分": "Rate",
                             "关卡模式": ["Levels"]})");
    std::vector<std::string> reports;
    engine::log::setSink([&](engine::log::Level, std::string_view m, bool forced) {
        if (forced) reports.emplace_back(m);
    });
    std::string error;
    const bool used = engine::useLanguage(dir.path(), "xx", &error);
    engine::log::setSink({});
    ASSERT_TRUE(used) << error;
    EXPECT_EQ(engine::tr("开始比赛"), "Play");
    EXPECT_EQ(engine::tr("评分"), "Rate");
    EXPECT_EQ(engine::tr("商店"), "商店");  // the odd entry shows its key
    ASSERT_EQ(reports.size(), 3u);
    for (const char* key : {"商店", "退出", "关卡模式"}) {
        const bool named = std::any_of(reports.begin(), reports.end(), [&](const std::string& r) {
            return r.find(key) != std::string::npos && r.find("xx.json") != std::string::npos;
        });
        EXPECT_TRUE(named) << key;
    }
    ASSERT_TRUE(engine::useLanguage(fs::path(TT_SOURCE_DIR) / "assets/lang", "zh", &error));
}

// Outputs named on the command line, to a pipe that nothing reads: status 1 and a message naming
// the file, at once.
TEST(OddFiles, OutputsToAPipeWithoutAReaderAreErrorsNotWaits) {
    const struct {
        const char* option;
        const char* run;
    } outputs[] = {
        {"--report", "--autoplay --matches 1 --level 1"},
        {"--stats", "--frames 3"},
        {"--host-log", "--frames 3"},
    };
    for (const auto& o : outputs) {
        SCOPED_TRACE(o.option);
        TestDir dir;
        const fs::path fifo = dir / "pipe";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const app_test::GameRun r = app_test::runGame(
            dir, std::string("--headless ") + o.run + " " + o.option + " " + fifo.string(), 60);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(fifo.string()), std::string::npos) << r.err;
    }
    // The screenshot goes through the same writer.
    TestDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string error;
    EXPECT_FALSE(engine::writeFileWhole(fifo, "picture", error));
    EXPECT_NE(error.find("nothing reads"), std::string::npos) << error;
}

}  // namespace
