// Surface textures: table tops, racket rubbers and their store badges, the ball, the hit effect,
// the floor and the arena wall. Noise amplitudes stay small: the renderer's lighting does the
// shading, the texture only keeps large flat areas from looking like plastic.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "asset_set.h"
#include "image.h"
#include "noise.h"

namespace assets {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds the same brightness offset to every channel; unlike shade() it also shows on black.
Color lighten(Color c, double delta) {
    return {std::clamp(c.r + delta, 0.0, 1.0), std::clamp(c.g + delta, 0.0, 1.0),
            std::clamp(c.b + delta, 0.0, 1.0), c.a};
}

double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Per-pixel grain in -0.5..0.5.
double grain(int x, int y, std::uint32_t seed) { return hash2(x, y, seed) - 0.5; }

std::string numbered(const char* pattern, int i) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}

// Fills every pixel from a function of its integer coordinates.
void paintPixels(Image& im, const std::function<Color(int x, int y)>& paint) {
    for (int y = 0; y < im.height(); ++y) {
        for (int x = 0; x < im.width(); ++x) im.at(x, y) = paint(x, y);
    }
}

// ---------------------------------------------------------------------------------------------
// Tables

constexpr int kTableW = 256;  // across the table (152.5 cm)
constexpr int kTableH = 512;  // along the table (274 cm), the long axis runs down the image
constexpr int kEdgeLine = 4;  // 2 cm edge lines
constexpr int kCentreLine = 2;

struct TableLook {
    const char* name;
    Color surface;
    bool wood;
};

const TableLook kTables[] = {
    {"classic blue", rgb(0x23508F), false}, {"green", rgb(0x1D6B47), false},
    {"black", rgb(0x1E2024), false},        {"red", rgb(0xA3282C), false},
    {"purple", rgb(0x5B3A8C), false},       {"wood", rgb(0xA86B3C), true},
};

const Color kLineWhite = rgb(0xF4F4F0);

Color woodGrain(double x, double y, std::uint32_t seed) {
    // Rings of the log show as broad, wavering stripes along the long axis; fine streaks on top.
    const double warp = fractalNoise(x / 96.0, y / 192.0, 3, 3, 3, seed);
    const double t = x / 26.0 + warp * 5.0;
    const double ring = std::pow(0.5 + 0.5 * std::sin(2.0 * kPi * t), 3.0);
    const double streak = fractalNoise(x / 6.0, y / 160.0, 3, 43, 4, seed + 7);
    const Color dark = rgb(0x94592F), light = rgb(0xBB7E48);
    return mix(dark, light, 0.45 + 0.3 * (1.0 - ring) + 0.35 * (streak - 0.5));
}

Image tableTop(const TableLook& look, std::uint32_t seed) {
    Image im(kTableW, kTableH);
    paintPixels(im, [&](int x, int y) {
        const bool edge =
            x < kEdgeLine || x >= kTableW - kEdgeLine || y < kEdgeLine || y >= kTableH - kEdgeLine;
        const bool centre = x >= kTableW / 2 - kCentreLine / 2 && x < kTableW / 2 + kCentreLine / 2;
        const double fine = grain(x, y, seed);
        if (edge || centre) return lighten(kLineWhite, fine * 0.025);
        if (look.wood) return lighten(woodGrain(x, y, seed), fine * 0.012);
        // Broad mottling of the paint plus a faint grain.
        const double mottle = fractalNoise(x / 64.0, y / 64.0, 3, 4, 8, seed) - 0.5;
        return shade(look.surface, mottle * 0.10 + fine * 0.018);
    });
    return im;
}

// A store icon: the table seen from above on a light plate, with its net.
Image tableBadge(const TableLook& look, std::uint32_t seed) {
    Image im(64, 64, withAlpha(rgb(0xFFFFFF), 0.0));
    im.fill(shape::roundedRect(2, 2, 62, 62, 10), rgb(0xC9D3DF));
    im.fill(shape::roundedRect(3, 3, 61, 61, 9), rgb(0xE9EEF4));
    const double x0 = 17, x1 = 47, y0 = 5, y1 = 59;
    im.fill(shape::rect(x0 + 2, y0 + 2, x1 + 2, y1 + 2), withAlpha(rgb(0x000000), 0.25));
    im.fillWith(shape::rect(x0, y0, x1, y1), [&](double x, double y) {
        if (look.wood) return woodGrain((x - x0) * 8.5, (y - y0) * 9.5, seed);
        return look.surface;
    });
    const Color line = kLineWhite;
    im.fill(shape::subtract(shape::rect(x0, y0, x1, y1),
                            shape::rect(x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5)),
            line);
    im.fill(shape::rect(31.5, y0, 32.5, y1), line);
    // Net: a dark band a little wider than the table, with posts.
    im.fill(shape::rect(x0 - 3, 31, x1 + 3, 33), rgb(0x2A2F36));
    im.fill(shape::rect(x0 - 3, 30.5, x1 + 3, 31.2), kLineWhite);
    im.fill(shape::rect(x0 - 4, 30, x0 - 2, 34), rgb(0x15181C));
    im.fill(shape::rect(x1 + 2, 30, x1 + 4, 34), rgb(0x15181C));
    return im;
}

// ---------------------------------------------------------------------------------------------
// Rackets

constexpr int kRubber = 256;

enum class RubberStyle { plain, gold, flames };

struct RacketLook {
    const char* name;
    Color rubber;
    RubberStyle style;
};

const RacketLook kRackets[] = {
    {"red", rgb(0xD0102B), RubberStyle::plain},  {"black", rgb(0x1B1B1D), RubberStyle::plain},
    {"blue", rgb(0x1F5FC2), RubberStyle::plain}, {"green", rgb(0x1E9E4A), RubberStyle::plain},
    {"pink", rgb(0xF06AA8), RubberStyle::plain}, {"orange", rgb(0xF57C1F), RubberStyle::plain},
    {"gold", rgb(0xD4AF37), RubberStyle::gold},  {"flames", rgb(0x121212), RubberStyle::flames},
};

// The pimples of the sponge show faintly through the top sheet: an offset grid of soft dots
// (8 px apart, so the pattern tiles over 256 px).
double pimple(int x, int y) {
    const int row = y / 8;
    const double cx = (row % 2 == 0 ? 4.0 : 0.0);
    const double dx = std::fmod(x + 0.5 + 8.0 - cx, 8.0) - 4.0;
    const double dy = (y % 8) + 0.5 - 4.0;
    const double d = std::sqrt(dx * dx + dy * dy);
    return 1.0 - smoothstep(1.5, 3.2, d);
}

Color flames(double x, double y, std::uint32_t seed) {
    // Tongues rising from the bottom edge, bent by a warp of their x; banded like a painted
    // design rather than a photo.
    const double v = y / kRubber;
    const double warp = fractalNoise(x / 64.0, y / 64.0, 2, 4, 4, seed) - 0.5;
    const double xx = x + 48.0 * warp;
    const double tongues = 0.30 * std::pow(0.5 + 0.5 * std::sin(2.0 * kPi * xx / 64.0), 3.0) +
                           0.12 * std::pow(0.5 + 0.5 * std::sin(2.0 * kPi * xx / 32.0 + 1.7), 3.0);
    const double flicker = fractalNoise(x / 16.0, y / 32.0, 2, 16, 8, seed + 5) - 0.5;
    const double heat = v + tongues + 0.08 * flicker;
    const Color black = rgb(0x121212), red = rgb(0xC8141E), orange = rgb(0xF36A12),
                yellow = rgb(0xFFD23A);
    Color c = black;
    c = mix(c, red, smoothstep(0.70, 0.73, heat));
    c = mix(c, orange, smoothstep(0.84, 0.87, heat));
    c = mix(c, yellow, smoothstep(0.97, 1.00, heat));
    return c;
}

Color goldSheet(int x, int y, std::uint32_t seed) {
    // Polished metal: a broad diagonal sheen, faint brushing across the face and a few glints.
    const double sheen = 0.5 + 0.5 * std::sin(2.0 * kPi * (x + y) / 300.0 + 0.8);
    const double brush = fractalNoise(x / 64.0, y / 3.0, 2, 4, 86, seed) - 0.5;
    Color c = mix(rgb(0xB07F1E), rgb(0xFFE394), 0.15 + 0.7 * sheen + 0.25 * brush);
    if (hash2(x, y, seed + 9) > 0.996) c = lighten(c, 0.25);
    return c;
}

Color rubberAt(const RacketLook& look, int x, int y, std::uint32_t seed) {
    Color base = look.rubber;
    if (look.style == RubberStyle::gold) base = goldSheet(x, y, seed);
    if (look.style == RubberStyle::flames) base = flames(x + 0.5, y + 0.5, seed);
    const double mottle = fractalNoise(x / 64.0, y / 64.0, 2, 4, 4, seed + 11) - 0.5;
    const double fine = grain(x, y, seed);
    return lighten(base, -0.045 * pimple(x, y) + 0.03 * mottle + 0.012 * fine);
}

Image rubberFace(const RacketLook& look, std::uint32_t seed) {
    Image im(kRubber, kRubber);
    paintPixels(im, [&](int x, int y) { return rubberAt(look, x, y, seed); });
    return im;
}

// A store icon: the racket with this rubber, handle down, on a transparent ground.
Image racketBadge(const Image& face) {
    Image im(64, 64, withAlpha(rgb(0xFFFFFF), 0.0));
    const double cx = 32, cy = 25, rx = 21, ry = 22;
    const Color wood = rgb(0xC9A36B), woodDark = rgb(0x7D5A32);
    auto handle = shape::unite(shape::roundedRect(28, 40, 36, 62, 3),
                               shape::polygon({{25, 44}, {39, 44}, {36, 50}, {28, 50}}));
    const Color shadow = withAlpha(rgb(0x000000), 0.28);
    im.fill(shape::unite(shape::ellipse(cx + 1.5, cy + 1.5, rx + 1, ry + 1),
                         shape::roundedRect(29.5, 41.5, 37.5, 63.5, 3)),
            shadow);
    im.fill(handle, woodDark);
    im.fill(shape::roundedRect(29, 41, 35, 61, 2.5), wood);
    im.fill(shape::ellipse(cx, cy, rx + 1, ry + 1), woodDark);
    im.fillWith(shape::ellipse(cx, cy, rx, ry), [&](double x, double y) {
        const int tx =
            std::clamp(static_cast<int>((x - (cx - rx)) / (2 * rx) * kRubber), 0, kRubber - 1);
        const int ty =
            std::clamp(static_cast<int>((y - (cy - ry)) / (2 * ry) * kRubber), 0, kRubber - 1);
        // A soft highlight at the upper left makes the flat icon read as a glossy face.
        const double d = std::hypot((x - (cx - 8)) / rx, (y - (cy - 9)) / ry);
        const double gloss = 0.16 * (1.0 - smoothstep(0.0, 0.8, d));
        return lighten(face.at(tx, ty), gloss);
    });
    return im;
}

// ---------------------------------------------------------------------------------------------
// Ball, hit effect, floor, wall

// Wrapped round the sphere by longitude (x) and latitude (y): off-white with the seam on the
// equator and a small orange star mark.
Image ballTexture() {
    Image im(128, 64);
    paintPixels(im, [&](int x, int y) {
        Color c = lighten(rgb(0xF8F6EF), grain(x, y, 5) * 0.012);
        if (y == 31 || y == 32) c = lighten(c, -0.07);
        return c;
    });
    im.fill(shape::ring(32, 18, 7.0, 8.6), rgb(0xF28C28));
    im.fill(shape::star(32, 18.4, 6.0, 2.5, 5), rgb(0xF28C28));
    im.fill(shape::ring(96, 46, 7.0, 8.6), rgb(0xF28C28));
    im.fill(shape::star(96, 46.4, 6.0, 2.5, 5), rgb(0xF28C28));
    return im;
}

// A soft round glow with a few rays; white in the middle, warm at the rim, fully transparent
// at the border so the particle quad never shows its edges.
Image hitEffect() {
    constexpr int kSize = 128;
    Image im(kSize, kSize);
    paintPixels(im, [&](int x, int y) {
        const double dx = (x + 0.5 - kSize / 2.0) / (kSize / 2.0);
        const double dy = (y + 0.5 - kSize / 2.0) / (kSize / 2.0);
        const double r = std::sqrt(dx * dx + dy * dy);
        const double theta = std::atan2(dy, dx);
        const double core = std::exp(-(r / 0.16) * (r / 0.16));
        const double halo = 0.6 * std::exp(-(r / 0.45) * (r / 0.45));
        const double longRays =
            std::pow(0.5 + 0.5 * std::cos(4.0 * theta), 40.0) * std::exp(-r / 0.5);
        const double shortRays =
            0.6 * std::pow(0.5 + 0.5 * std::cos(4.0 * theta + kPi), 60.0) * std::exp(-r / 0.28);
        const double window = 1.0 - smoothstep(0.82, 1.0, r);
        const double a = std::clamp(core + halo + 0.8 * longRays + shortRays, 0.0, 1.0) * window;
        const double hot = std::clamp(core * 1.6 + longRays * 0.5, 0.0, 1.0);
        Color c = mix(rgb(0xFFC25A), rgb(0xFFFFFF), hot);
        c.a = a;
        return c;
    });
    return im;
}

// Sports-hall parquet: 32 px planks across the image, staggered joints, one tone per plank and
// grain along it. Every period divides 256 so the floor tiles without seams.
Image floorTexture() {
    constexpr int kSize = 256, kPlankW = 32, kPlankL = 128;
    Image im(kSize, kSize);
    paintPixels(im, [&](int x, int y) {
        const int row = y / kPlankW;
        const int offset = static_cast<int>(hash2(row, 0, 41) * (kPlankL / 8)) * 8;
        const int along = (x + offset) % kSize;
        const int plank = along / kPlankL;
        const std::uint32_t id = static_cast<std::uint32_t>(row * 2 + plank);
        const double tone = hash2(row, plank, 43) - 0.5;
        const double streak = fractalNoise(x / 64.0, y / 4.0, 4, 4, 64, 47 + id);
        const double knot = fractalNoise(x / 32.0, y / 32.0, 2, 8, 8, 53 + id) - 0.5;
        Color c = mix(rgb(0xAD7240), rgb(0xE0AC70), 0.1 + 0.45 * streak + 0.45 * (tone + 0.5));
        c = shade(c, knot * 0.12 + grain(x, y, 59) * 0.03);
        const bool jointAcross = y % kPlankW == 0;
        const bool jointEnd = along % kPlankL == 0;
        if (jointAcross || jointEnd)
            c = shade(c, -0.35);
        else if (y % kPlankW == 1 || along % kPlankL == 1)
            c = shade(c, 0.06);
        return c;
    });
    return im;
}

// The dark arena backdrop: padded panels 64 × 128 px with soft seams, deep blue so the white
// ball stands out against it.
Image wallTexture() {
    constexpr int kSize = 256;
    Image im(kSize, kSize);
    paintPixels(im, [&](int x, int y) {
        const int px = x / 64, py = y / 128;
        const double tone = hash2(px, py, 61) - 0.5;
        const double cloth = fractalNoise(x / 32.0, y / 32.0, 3, 8, 8, 67) - 0.5;
        Color c = shade(rgb(0x182036), tone * 0.08 + cloth * 0.10 + grain(x, y, 71) * 0.04);
        // Padding bulges: a little lighter in the middle of each panel.
        const double u = (x % 64 + 0.5) / 64.0, v = (y % 128 + 0.5) / 128.0;
        const double bulge = std::sin(kPi * u) * std::sin(kPi * v);
        c = shade(c, 0.18 * bulge - 0.08);
        if (x % 64 == 0 || y % 128 == 0) c = lighten(c, -0.05);
        return c;
    });
    return im;
}

}  // namespace

std::vector<AssetFile> makeTextures() {
    std::vector<AssetFile> files;
    for (int i = 0; i < static_cast<int>(std::size(kTables)); ++i) {
        const std::uint32_t seed = 1000u + i;
        files.push_back(
            {numbered("textures/table_%d.png", i), encodePng(tableTop(kTables[i], seed), 3)});
        files.push_back({numbered("textures/table_badge_%d.png", i),
                         encodePng(tableBadge(kTables[i], seed), 4)});
    }
    for (int i = 0; i < static_cast<int>(std::size(kRackets)); ++i) {
        const std::uint32_t seed = 2000u + i;
        const Image face = rubberFace(kRackets[i], seed);
        files.push_back({numbered("textures/racket_%d.png", i), encodePng(face, 3)});
        files.push_back(
            {numbered("textures/racket_badge_%d.png", i), encodePng(racketBadge(face), 4)});
    }
    files.push_back({"textures/ball.png", encodePng(ballTexture(), 3)});
    files.push_back({"textures/hit_effect.png", encodePng(hitEffect(), 4)});
    files.push_back({"textures/floor.png", encodePng(floorTexture(), 3)});
    files.push_back({"textures/wall.png", encodePng(wallTexture(), 3)});
    return files;
}

}  // namespace assets
