// Damaged UI fonts, made from the shipped face by editing its structure: each is turned away
// before the rasteriser sees it, and the UI falls back to the built-in font with one message.
#include "platform/ui/font_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/ui_fonts.h"
#include "support/recorder.h"

namespace {

using Font = std::vector<unsigned char>;

std::uint32_t get32(const Font& f, std::size_t at) {
    return (std::uint32_t{f[at]} << 24) | (std::uint32_t{f[at + 1]} << 16) |
           (std::uint32_t{f[at + 2]} << 8) | f[at + 3];
}
std::uint32_t get16(const Font& f, std::size_t at) {
    return (std::uint32_t{f[at]} << 8) | f[at + 1];
}
void put32(Font& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
void put16(Font& f, std::size_t at, std::uint32_t v) {
    f[at] = static_cast<unsigned char>(v >> 8);
    f[at + 1] = static_cast<unsigned char>(v);
}

// The first face's start, and where the record of table `tag` sits in its directory.
std::size_t faceOf(const Font& f) { return get32(f, 0) == 0x74746366 ? get32(f, 12) : 0; }
std::size_t recordOf(const Font& f, const char* tag) {
    const std::size_t face = faceOf(f);
    for (std::uint32_t i = 0; i < get16(f, face + 4); ++i) {
        const std::size_t r = face + 12 + 16 * i;
        if (std::string(reinterpret_cast<const char*>(&f[r]), 4) == tag) return r;
    }
    ADD_FAILURE() << "no table " << tag;
    return face + 12;
}
std::size_t tableOf(const Font& f, const char* tag) { return get32(f, recordOf(f, tag) + 8); }

// The offset of glyph `g` in glyf, and the next one's, from loca.
std::pair<std::size_t, std::size_t> glyphOf(const Font& f, std::uint32_t g) {
    const bool wide = get16(f, tableOf(f, "head") + 50) == 1;
    const std::size_t loca = tableOf(f, "loca");
    const auto at = [&](std::uint32_t i) -> std::size_t {
        return wide ? get32(f, loca + 4 * i) : 2 * get16(f, loca + 2 * i);
    };
    return {tableOf(f, "glyf") + at(g), tableOf(f, "glyf") + at(g + 1)};
}
// The first glyph with an outline.
std::uint32_t firstOutline(const Font& f) {
    for (std::uint32_t g = 0;; ++g) {
        const auto [from, to] = glyphOf(f, g);
        if (to > from && static_cast<std::int16_t>(get16(f, from)) > 0) return g;
    }
}

Font shipped() {
    std::ifstream in(engine::kDefaultUiFont, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FontCheck, DamagedFacesAreTurnedAwayAndTheBuiltInFontStandsIn) {
    if (!std::filesystem::exists(engine::kDefaultUiFont))
        GTEST_SKIP() << "fonts-wqy-microhei is not installed";
    const Font good = shipped();
    ASSERT_EQ(engine::fontProblem(good.data(), good.size()), std::nullopt);

    const struct {
        const char* what;
        std::function<void(Font&)> damage;
    } cases[] = {
        {"cut to 11 bytes", [](Font& f) { f.resize(11); }},
        {"cut in half", [](Font& f) { f.resize(f.size() / 2); }},
        {"a face offset past the file", [](Font& f) { put32(f, 12, 0xFFFFFF00u); }},
        {"a table count past the file", [](Font& f) { put16(f, faceOf(f) + 4, 0xFFFF); }},
        {"a table past the file", [](Font& f) { put32(f, recordOf(f, "cmap") + 8, 0xFFFFFFF0u); }},
        {"a table longer than the file",
         [](Font& f) { put32(f, recordOf(f, "glyf") + 12, 0x7FFFFFFFu); }},
        {"no glyphs", [](Font& f) { put16(f, tableOf(f, "maxp") + 4, 0); }},
        {"more metrics than glyphs", [](Font& f) { put16(f, tableOf(f, "hhea") + 34, 0xFFFF); }},
        // Found by tools/fuzz/asset_fuzz.py: the glyphs scale by the line height, so a tiny one
        // made glyph images too large for the atlas's packer, which crashed.
        {"a line height of one unit",
         [](Font& f) {
             put16(f, tableOf(f, "hhea") + 4, 1);
             put16(f, tableOf(f, "hhea") + 6, 0);
         }},
        {"a glyph box far outside the font's",
         [](Font& f) { put16(f, glyphOf(f, firstOutline(f)).first + 6, 0x7FFF); }},
        // Found by the fuzzer too: the rasteriser reads the metrics of whatever glyph a character
        // maps to.
        {"a character mapped past the last glyph",
         [](Font& f) {
             const std::size_t cmap = tableOf(f, "cmap");
             for (std::uint32_t i = 0; i < get16(f, cmap + 2); ++i) {
                 const std::size_t st = cmap + get32(f, cmap + 4 + 8 * i + 4);
                 if (get16(f, st) != 4) continue;
                 const std::uint32_t seg2 = get16(f, st + 6);
                 const std::size_t ends = st + 14, starts = ends + seg2 + 2, deltas = starts + seg2,
                                   ranges = deltas + seg2;
                 for (std::uint32_t s = 0; s < seg2; s += 2)
                     if (get16(f, ranges + s) == 0 && get16(f, starts + s) < 0xFFFF) {
                         put16(f, deltas + s, (0xFFFE - get16(f, starts + s)) & 0xFFFF);
                         return;
                     }
             }
             ADD_FAILURE() << "no format 4 segment to edit";
         }},
        {"an unknown index format", [](Font& f) { put16(f, tableOf(f, "head") + 50, 7); }},
        {"a glyph index past glyf",
         [](Font& f) {
             const bool wide = get16(f, tableOf(f, "head") + 50) == 1;
             const std::size_t loca = tableOf(f, "loca") + (wide ? 4 : 2) * 5;
             wide ? put32(f, loca, 0x7FFFFFF0u) : put16(f, loca, 0xFFFF);
         }},
        {"a glyph with 32767 contours",
         [](Font& f) { put16(f, glyphOf(f, firstOutline(f)).first, 0x7FFF); }},
        {"a glyph with points past its end",
         [](Font& f) {
             const std::size_t at = glyphOf(f, firstOutline(f)).first;
             const std::uint32_t contours = get16(f, at);
             put16(f, at + 10 + 2 * (contours - 1), 0xFFF0);
         }},
        {"a composite glyph made of itself",
         [](Font& f) {
             const std::uint32_t g = firstOutline(f);
             const std::size_t at = glyphOf(f, g).first;
             put16(f, at, 0xFFFF);  // -1 contours: a composite
             put16(f, at + 10, 0);  // flags: no more parts
             put16(f, at + 12, g);  // the part is the glyph itself
         }},
    };
    const auto dir =
        std::filesystem::temp_directory_path() / ("tt_font_check_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Font f = good;
        c.damage(f);
        const auto problem = engine::fontProblem(f.data(), f.size());
        EXPECT_NE(problem, std::nullopt);
        // Through the UI's fonts: one message naming the file, and ASCII still drawn.
        const auto file = dir / "damaged.ttc";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
        testing_support::LogCapture log;
        engine::UiFonts fonts(file);
        fonts.require("乒 Score");
        EXPECT_TRUE(fonts.update());
        EXPECT_NE(fonts.font(24.0f), nullptr);
        EXPECT_TRUE(fonts.has(U'S'));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
