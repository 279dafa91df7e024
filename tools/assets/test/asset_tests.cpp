// Tests of the asset generator: its encoders, the properties a player relies on in the generated
// files (sizes, distinct looks, seamless tiling and loops, levels), and the --check comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "asset_set.h"
#include "image.h"
#include "noise.h"
#include "wav.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

using assets::AssetFile;
using Bytes = std::vector<std::uint8_t>;

// Pixels are stored row by row without padding. The at method does no bounds check, so a test must
// know the size before it reads a pixel.
struct Decoded {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> px;  // as stored, `channels` bytes a pixel
    const std::uint8_t* at(int x, int y) const {
        return &px[(static_cast<std::size_t>(y) * width + x) * channels];
    }
};

Decoded decodePng(const Bytes& png) {
    Decoded d;
    // The final 0 asks stb_image to keep the channel count stored in the file, which is what lets
    // the tests tell RGB files from RGBA ones.
    std::uint8_t* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &d.width,
                                               &d.height, &d.channels, 0);
    // Undecodable data returns with px empty, so callers see the failure through their own size
    // checks.
    if (!data) return d;
    // The pixels are copied into the vector because stb_image's buffer has to be released with its
    // own free function.
    d.px.assign(data, data + static_cast<std::size_t>(d.width) * d.height * d.channels);
    stbi_image_free(data);
    return d;
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
    // The top byte is cast to unsigned before the shift: a byte promotes to int, and 0x80 << 24
    // does not fit a 32-bit int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

struct Pcm {
    std::uint32_t rate = 0;
    std::vector<double> samples;
};

// Reads the plain 44-byte-header files the generator writes; fails the test on anything else.
Pcm readWav(const Bytes& b) {
    Pcm pcm;
    EXPECT_GE(b.size(), 44u);
    // EXPECT_GE records the failure but carries on, and the ASSERT macros cannot be used in a
    // function that returns a value, so this return is what stops the header reads below from
    // running past the end.
    if (b.size() < 44) return pcm;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size leaves out the first eight bytes, which are the tag and the size field itself.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(b, 20), 1);   // PCM
    EXPECT_EQ(le16(b, 22), 1);   // mono
    EXPECT_EQ(le16(b, 34), 16);  // bits
    pcm.rate = le32(b, 24);
    // Bytes per second: one channel of 16-bit samples takes two bytes per sample.
    EXPECT_EQ(le32(b, 28), pcm.rate * 2);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), b.size() - 44);
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
        // The cast restores the sign, so the bytes FF FF read as -1 and not 65535. Dividing by
        // 32767 turns the encoder's full-scale value back into exactly 1.0.
        pcm.samples.push_back(static_cast<std::int16_t>(le16(b, i)) / 32767.0);
    }
    return pcm;
}

// ---------------------------------------------------------------------------------------------
// Encoders

TEST(WavEncoding, HeaderAndSampleConversion) {
    struct Case {
        double in;
        std::int16_t out;
    };
    // Halves round away from zero: 0.5 * 32767 = 16383.5 becomes 16384, and -0.25 gives -8191.75,
    // so -8192. Input beyond ±1 is clamped, and the negative limit is -32767, which keeps the
    // range symmetric.
    const Case cases[] = {{0.0, 0},       {1.0, 32767}, {-1.0, -32767}, {0.5, 16384},
                          {-0.25, -8192}, {2.0, 32767}, {-3.0, -32767}};
    assets::Sound s{44100, {}};
    for (const Case& c : cases) s.samples.push_back(c.in);
    const Bytes wav = assets::encodeWav(s);
    // Stops the test on a wrong length, since the loop below reads two bytes for each case
    // straight from the buffer.
    ASSERT_EQ(wav.size(), 44u + 2 * std::size(cases));
    const Pcm pcm = readWav(wav);
    EXPECT_EQ(pcm.rate, 44100u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(static_cast<std::int16_t>(le16(wav, 44 + 2 * i)), cases[i].out)
            << "sample " << cases[i].in;
    }
}

TEST(PngEncoding, RoundTripsPixelsInBothChannelCounts) {
    assets::Image im(3, 2);
    for (int y = 0; y < 2; ++y) {
        // The red values are 0, 0.5 and 1, and alpha climbs from 0 at the first pixel to (2 + 1) /
        // 3 = 1 at the last, so both ends of the range and values between them are covered.
        for (int x = 0; x < 3; ++x) im.at(x, y) = {x / 2.0, y * 1.0, 0.2, (x + y) / 3.0};
    }
    for (int channels : {3, 4}) {
        const Decoded d = decodePng(assets::encodePng(im, channels));
        ASSERT_EQ(d.width, 3);
        ASSERT_EQ(d.height, 2);
        ASSERT_EQ(d.channels, channels);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* p = d.at(x, y);
                EXPECT_EQ(p[0], std::lround(x / 2.0 * 255));
                EXPECT_EQ(p[1], y * 255);
                // 0.2 * 255 = 51 is expected even at pixel (0, 0), whose alpha is 0: colour is
                // stored straight, and the three-channel file drops alpha without blending.
                EXPECT_EQ(p[2], 51);
                if (channels == 4) {
                    EXPECT_EQ(p[3], std::lround((x + y) / 3.0 * 255));
                }
            }
        }
    }
    EXPECT_THROW(assets::encodePng(im, 2), std::invalid_argument);
}

TEST(ImageFill, EdgesAreBlendedByCoverage) {
    assets::Image im(4, 1, assets::rgb(0x000000));
    // The right edge at 2.5 cuts pixel 2 in half, so 8 of its 16 sample points are inside and
    // white over black gives 0.5. Pixel 1 is fully covered, and its neighbour on the left must
    // stay black.
    im.fill(assets::shape::rect(1.0, 0.0, 2.5, 1.0), assets::rgb(0xFFFFFF));
    EXPECT_DOUBLE_EQ(im.at(0, 0).r, 0.0);
    EXPECT_DOUBLE_EQ(im.at(1, 0).r, 1.0);
    EXPECT_DOUBLE_EQ(im.at(2, 0).r, 0.5);
    EXPECT_DOUBLE_EQ(im.at(3, 0).r, 0.0);
}

// Tiling textures rely on the noise repeating exactly after its period, in every octave.
TEST(Noise, RepeatsAfterItsPeriod) {
    struct Case {
        int octaves, periodX, periodY;
    };
    // The periods include unequal pairs and the odd 7 by 3, so swapping the axes or assuming a
    // power of two would show up.
    for (const Case c : {Case{1, 4, 4}, Case{3, 4, 8}, Case{4, 4, 64}, Case{2, 7, 3}}) {
        for (double x : {0.0, 0.3, 1.7, 2.5}) {
            for (double y : {0.0, 0.55, 2.25}) {
                const double v = assets::fractalNoise(x, y, c.octaves, c.periodX, c.periodY, 9);
                auto at = [&](double px, double py) {
                    return assets::fractalNoise(px, py, c.octaves, c.periodX, c.periodY, 9);
                };
                // Adding the period can change the last bits of the fraction, as with 0.3 + 4, so
                // the values are compared with a small tolerance.
                EXPECT_NEAR(v, at(x + c.periodX, y), 1e-9);
                // Stepping back by a period makes y negative, which tests the wrapping of negative
                // lattice coordinates.
                EXPECT_NEAR(v, at(x, y - c.periodY), 1e-9);
                EXPECT_GE(v, 0.0);
                EXPECT_LT(v, 1.0);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The generated set

class GeneratedAssets : public ::testing::Test {
  protected:
    // Generation runs once for the whole suite and the tests share the result, so they must treat
    // files_ as read-only. The repeat test also relies on it as the first of its two runs.
    static void SetUpTestSuite() {
        for (AssetFile& f : assets::makeAllAssets()) files_[f.path] = std::move(f.bytes);
    }
    static const Bytes& file(const std::string& path) {
        static const Bytes none;
        auto it = files_.find(path);
        EXPECT_NE(it, files_.end()) << path << " is not generated";
        // A missing path yields a reference to a static empty buffer, so the test fails with the
        // path in its message instead of dereferencing the end iterator.
        return it == files_.end() ? none : it->second;
    }
    static Decoded image(const std::string& path) { return decodePng(file(path)); }
    static inline std::map<std::string, Bytes> files_;
};

TEST_F(GeneratedAssets, EveryPictureHasItsSizeAndChannels) {
    struct Case {
        std::string pattern;
        int count, width, height, channels;
    };
    // Numbering starts at 0, so a count of 16 expects flag_00 to flag_15. Renaming or resizing a
    // generated picture means changing its row here.
    const Case cases[] = {
        {"flags/flag_%02d.png", 16, 120, 80, 3},        {"textures/table_%d.png", 6, 256, 512, 3},
        {"textures/table_badge_%d.png", 6, 64, 64, 4},  {"textures/racket_%d.png", 8, 256, 256, 3},
        {"textures/racket_badge_%d.png", 8, 64, 64, 4}, {"textures/hit_effect.png", 1, 128, 128, 4},
        {"textures/ball.png", 1, 128, 64, 3},           {"textures/floor.png", 1, 256, 256, 3},
        {"textures/wall.png", 1, 256, 256, 3},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) {
            char path[64];
            // Patterns without a placeholder, such as the ball, simply ignore the extra argument,
            // which printf-style functions allow.
            std::snprintf(path, sizeof path, c.pattern.c_str(), i);
            const Decoded d = image(path);
            EXPECT_EQ(d.width, c.width) << path;
            EXPECT_EQ(d.height, c.height) << path;
            EXPECT_EQ(d.channels, c.channels) << path;
        }
    }
}

// Gives 0 for identical pictures and 1 for black against white. Both must have the same size and
// channel count, because b is read at a's indices, and must not be empty, because the sum is
// divided by the byte count.
double meanAbsDifference(const Decoded& a, const Decoded& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.px.size(); ++i) sum += std::abs(a.px[i] - b.px[i]);
    return sum / a.px.size() / 255.0;
}

TEST_F(GeneratedAssets, FlagsAreClearlyToldApart) {
    std::vector<Decoded> flags;
    for (int i = 0; i < 16; ++i) {
        char path[32];
        std::snprintf(path, sizeof path, "flags/flag_%02d.png", i);
        flags.push_back(image(path));
    }
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // Starting at i + 1 compares each pair once, 120 pairs for 16 flags, and keeps a flag from
        // being compared with itself.
        for (std::size_t j = i + 1; j < flags.size(); ++j) {
            EXPECT_GT(meanAbsDifference(flags[i], flags[j]), 0.15)
                << "flags " << i << " and " << j << " look alike";
        }
    }
}

// Averages the first three channels on the 0 to 255 scale; an alpha channel would be stepped over.
// The picture must have at least one pixel, as the sums are divided by the area.
std::array<double, 3> meanColor(const Decoded& d) {
    std::array<double, 3> m{};
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            for (int k = 0; k < 3; ++k) m[k] += d.at(x, y)[k];
        }
    }
    for (double& v : m) v /= double(d.width) * d.height;
    return m;
}

// Adds up the three channel differences, so the range is 0 to 765. Means of (200, 40, 40) and
// (180, 60, 50) are 20 + 20 + 10 = 50 apart, enough for the limit of 40 used below.
double colorDistance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST_F(GeneratedAssets, TableTopsHaveWhiteLinesOnDistinctSurfaces) {
    std::vector<std::array<double, 3>> surfaces;
    for (int i = 0; i < 6; ++i) {
        const Decoded d = image("textures/table_" + std::to_string(i) + ".png");
        // The checks below read columns up to 255, so a wrong width must end the test here.
        ASSERT_EQ(d.width, 256);
        auto white = [&](int x, int y) {
            const std::uint8_t* p = d.at(x, y);
            return p[0] > 225 && p[1] > 225 && p[2] > 225;
        };
        // The rows cover both ends and the middle. Columns 0 to 3 and 252 to 255 belong to the
        // side lines, and 127 and 128 to the centre line.
        for (int y : {0, 3, 100, 400, 508, 511}) {
            EXPECT_TRUE(white(0, y) && white(3, y) && white(252, y) && white(255, y))
                << "table " << i << " side lines at y " << y;
            EXPECT_TRUE(white(127, y) && white(128, y)) << "table " << i << " centre line";
        }
        // Rows 4 and 507 are the first ones inside the end lines, and columns 64 and 192 lie
        // midway between the centre line and the sides.
        for (int y : {4, 100, 256, 400, 507}) {
            EXPECT_FALSE(white(64, y) || white(192, y)) << "table " << i << " surface at y " << y;
        }
        for (int x : {0, 64, 200, 255}) {
            EXPECT_TRUE(white(x, 0) && white(x, 3) && white(x, 508) && white(x, 511))
                << "table " << i << " end lines at x " << x;
        }
        // These points sit one pixel beyond the lines, which fixes the widths at four pixels for
        // the border and two for the centre line.
        EXPECT_FALSE(white(4, 4) || white(126, 256) || white(129, 256) || white(251, 507))
            << "table " << i << " lines too wide";
        // The mean takes in the white lines too, but they cover only about 5% of the picture (1 -
        // 246/256 * 504/512), so the surface colour decides it.
        surfaces.push_back(meanColor(d));
    }
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        for (std::size_t j = i + 1; j < surfaces.size(); ++j) {
            EXPECT_GT(colorDistance(surfaces[i], surfaces[j]), 40.0) << "tables " << i << ", " << j;
        }
    }
}

TEST_F(GeneratedAssets, RacketRubbersAreDistinct) {
    std::vector<std::array<double, 3>> rubbers;
    for (int i = 0; i < 8; ++i)
        rubbers.push_back(meanColor(image("textures/racket_" + std::to_string(i) + ".png")));
    // Mean colours are enough here: 8 rubbers make 28 pairs, and every pair has to differ by more
    // than 40 in total.
    for (std::size_t i = 0; i < rubbers.size(); ++i) {
        for (std::size_t j = i + 1; j < rubbers.size(); ++j) {
            EXPECT_GT(colorDistance(rubbers[i], rubbers[j]), 40.0) << "rackets " << i << ", " << j;
        }
    }
}

// Both textures repeat their structure (joints, seams) every half width and height, so the step
// across the wrap-around edge should be like the step across the middle; noise that does not
// repeat shows up as a much bigger jump at the edge.
TEST_F(GeneratedAssets, FloorAndWallTileWithoutSeams) {
    for (const char* path : {"textures/floor.png", "textures/wall.png"}) {
        const Decoded d = image(path);
        // Sums the channel differences between two whole rows, so a seam along the full edge adds
        // up while single grains hardly count.
        auto rowStep = [&](int y0, int y1) {
            double s = 0;
            for (int x = 0; x < d.width; ++x) {
                for (int k = 0; k < 3; ++k) s += std::abs(d.at(x, y0)[k] - d.at(x, y1)[k]);
            }
            return s;
        };
        auto colStep = [&](int x0, int x1) {
            double s = 0;
            for (int y = 0; y < d.height; ++y) {
                for (int k = 0; k < 3; ++k) s += std::abs(d.at(x0, y)[k] - d.at(x1, y)[k]);
            }
            return s;
        };
        const int h = d.height, w = d.width;
        // For 256 rows this sets the step from row 255 to row 0 against the one from 127 to 128.
        // The factor 1.3 leaves room for grain that differs between the two places.
        EXPECT_LE(rowStep(h - 1, 0), 1.3 * rowStep(h / 2 - 1, h / 2)) << path;
        EXPECT_LE(colStep(w - 1, 0), 1.3 * colStep(w / 2 - 1, w / 2)) << path;
    }
}

TEST_F(GeneratedAssets, TransparentPicturesFadeOutAtTheirBorder) {
    const Decoded glow = image("textures/hit_effect.png");
    for (int i = 0; i < glow.width; ++i) {
        // One index walks all four borders at once, which works because the picture is square; the
        // size test expects 128 by 128. Any alpha left here would show as a hard edge around the
        // glow.
        for (auto [x, y] : {std::pair{i, 0}, {i, glow.height - 1}, {0, i}, {glow.width - 1, i}}) {
            EXPECT_EQ(glow.at(x, y)[3], 0) << "hit effect at " << x << "," << y;
        }
    }
    EXPECT_GE(glow.at(64, 64)[3], 250);
    for (const char* badge : {"textures/table_badge_0.png", "textures/racket_badge_0.png"}) {
        const Decoded d = image(badge);
        EXPECT_EQ(d.at(0, 0)[3], 0) << badge;
        EXPECT_EQ(d.at(63, 0)[3], 0) << badge;
        // A point well inside the badge must be fully opaque, so an entirely transparent picture
        // cannot pass on its corners alone.
        EXPECT_EQ(d.at(32, 20)[3], 255) << badge;
    }
}

// Takes absolute values, so a trough counts as much as a crest; an empty clip gives 0.
double peakOf(const std::vector<double>& s) {
    double m = 0;
    for (double v : s) m = std::max(m, std::abs(v));
    return m;
}

TEST_F(GeneratedAssets, SoundsHaveTheirLengthAndLevel) {
    struct Case {
        const char* path;
        std::uint32_t rate;
        double minSeconds, maxSeconds;
        bool loops;
    };
    // Equal bounds for the countdown demand exactly one second, because looping it is what sets
    // the tick rate. The other rows leave room for retuning a clip.
    const Case cases[] = {
        {"sounds/ball_table.wav", 44100, 0.04, 0.08, false},
        {"sounds/ball_racket.wav", 44100, 0.07, 0.11, false},
        {"sounds/racket.wav", 44100, 0.05, 0.2, false},
        {"sounds/hit.wav", 44100, 0.05, 0.2, false},
        {"sounds/ground_hit.wav", 44100, 0.05, 0.25, false},
        {"sounds/click.wav", 44100, 0.01, 0.06, false},
        {"sounds/countdown.wav", 22050, 1.0, 1.0, true},
        {"sounds/level_complete.wav", 22050, 1.3, 1.7, false},
        {"sounds/level_failed.wav", 22050, 1.3, 1.7, false},
        {"sounds/music.wav", 22050, 8.0, 16.0, true},
    };
    for (const Case& c : cases) {
        const Pcm pcm = readWav(file(c.path));
        // Guards the calls to front and back further down, which need at least one sample.
        ASSERT_FALSE(pcm.samples.empty()) << c.path;
        EXPECT_EQ(pcm.rate, c.rate) << c.path;
        const double seconds = double(pcm.samples.size()) / pcm.rate;
        EXPECT_GE(seconds, c.minSeconds) << c.path;
        EXPECT_LE(seconds, c.maxSeconds) << c.path;
        const double peak = peakOf(pcm.samples);
        EXPECT_GT(peak, 0.3) << c.path << " is too quiet";
        // The encoder clamps at full scale, so a clip that overshot would read back as 1.0 and be
        // caught here.
        EXPECT_LT(peak, 0.99) << c.path << " clips";
        if (c.loops) {
            // Wrapping round must not step further than any two neighbours inside.
            double maxStep = 0;
            // The largest step between neighbours is the yardstick for the loop point: a jump no
            // bigger than one already in the clip does not stand out.
            for (std::size_t i = 1; i < pcm.samples.size(); ++i) {
                maxStep = std::max(maxStep, std::abs(pcm.samples[i] - pcm.samples[i - 1]));
            }
            EXPECT_LE(std::abs(pcm.samples.front() - pcm.samples.back()), maxStep) << c.path;
        } else {
            // One-shots start and end in silence, or they click.
            EXPECT_LT(std::abs(pcm.samples.front()), 0.01) << c.path;
            EXPECT_LT(std::abs(pcm.samples.back()), 0.01) << c.path;
        }
    }
}

// Zero crossings over the first 20 ms give the ringing pitch.
double pitchOfAttack(const Pcm& pcm) {
    // A fiftieth of the rate is 20 ms, 882 samples at 44100 Hz; a shorter clip is used whole.
    const std::size_t n = std::min<std::size_t>(pcm.samples.size(), pcm.rate / 50);
    int crossings = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0)) ++crossings;
    }
    // A cycle crosses zero twice: 118 crossings in 882 samples are 59 cycles in 0.02 s, or 2950
    // Hz.
    return crossings / 2.0 / (double(n) / pcm.rate);
}

TEST_F(GeneratedAssets, TablePingIsHighAndRacketThockLower) {
    const double table = pitchOfAttack(readWav(file("sounds/ball_table.wav")));
    const double racket = pitchOfAttack(readWav(file("sounds/ball_racket.wav")));
    // The strongest partial of the table clip starts at 2950 Hz and that of the racket clip at
    // 1150 Hz. Against a measured 2950 Hz the racket would have to stay below 1770 Hz.
    EXPECT_GE(table, 2000);
    EXPECT_LE(table, 4000);
    EXPECT_LT(racket, table * 0.6);
}

TEST_F(GeneratedAssets, CountdownTicksOnceASecond) {
    const Pcm pcm = readWav(file("sounds/countdown.wav"));
    ASSERT_EQ(pcm.samples.size(), pcm.rate);
    const double peak = peakOf(pcm.samples);
    // The beep lasts 0.16 s, so from 0.25 s on the clip should be silent. The length check above
    // keeps this start position inside the buffer.
    const std::vector<double> tail(pcm.samples.begin() + pcm.rate / 4, pcm.samples.end());
    EXPECT_LT(peakOf(tail), peak * 0.01) << "a second beep inside the second";
}

TEST_F(GeneratedAssets, GeneratingTwiceGivesTheSameBytes) {
    for (const AssetFile& f : assets::makeAllAssets()) {
        // Compares with the set made at suite start, so state carried over between runs, such as a
        // random generator that is not reseeded, would show. Testing equality as a boolean keeps
        // the raw bytes out of the failure message.
        EXPECT_TRUE(f.bytes == file(f.path)) << f.path;
    }
}

// ---------------------------------------------------------------------------------------------
// --check

// A folder holding two small files as the generator would write them.
class CheckAssets : public ::testing::Test {
  public:
    void SetUp() override {
        // The folder carries the test's name, so tests of this fixture running at the same time do
        // not disturb each other. Clearing it first removes whatever an interrupted run left
        // behind.
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("make_assets_check_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root_);
        assets::writeAssets(files_, root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    // Public like the rest of the fixture, because the lambdas in the case table reach it through
    // a CheckAssets reference, which protected access from the derived test class would not allow.
    void writeFile(const std::string& rel, const std::string& text) {
        // Opening a stream does not create folders, and one case writes into flags/old, which does
        // not exist yet.
        std::filesystem::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    // The order matters: problems are compared as ordered lists, so the sound is expected before
    // the texture.
    const std::vector<AssetFile> files_ = {{"sounds/a.wav", {1, 2, 3}}, {"textures/b.png", {4, 5}}};
    std::filesystem::path root_;
};

TEST_F(CheckAssets, ReportsEachKindOfMismatchByFile) {
    struct Case {
        const char* name;
        std::function<void(CheckAssets&)> change;
        std::vector<std::string> expected;
    };
    // The changed byte keeps the file length the same, so only comparing contents can find it,
    // while the truncated case has matching bytes up to its end. The stray file lies in a nested
    // folder under flags, although files_ has no flags at all.
    const Case cases[] = {
        {"untouched", [](CheckAssets&) {}, {}},
        {"one byte changed",
         [](CheckAssets& t) { t.writeFile("sounds/a.wav", "\x01\x02\x04"); },
         {"differs: sounds/a.wav"}},
        {"truncated",
         [](CheckAssets& t) { t.writeFile("textures/b.png", "\x04"); },
         {"differs: textures/b.png"}},
        {"deleted",
         [](CheckAssets& t) { std::filesystem::remove(t.root_ / "textures/b.png"); },
         {"missing: textures/b.png"}},
        {"stray file in a generated folder",
         [](CheckAssets& t) { t.writeFile("flags/old/flag_99.png", "x"); },
         {"not made by the generator: flags/old/flag_99.png"}},
        {"files elsewhere are not the generator's business",
         [](CheckAssets& t) { t.writeFile("scenes/match.json", "{}"); },
         {}},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly written folder; otherwise the damage done by one row
        // would turn up in the next row's result.
        std::filesystem::remove_all(root_);
        assets::writeAssets(files_, root_);
        c.change(*this);
        EXPECT_EQ(assets::checkAssets(files_, root_), c.expected) << c.name;
    }
}

TEST_F(CheckAssets, MissingFolderReportsEveryFile) {
    const std::vector<std::string> expected = {"missing: sounds/a.wav", "missing: textures/b.png"};
    // The folder is not created anywhere, so checking it has to list the files as missing and not
    // throw.
    EXPECT_EQ(assets::checkAssets(files_, root_ / "nowhere"), expected);
}

}  // namespace
