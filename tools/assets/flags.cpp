// Invented flags for the players' nations: each one a distinct layout and colour pair, so two
// flags side by side on the match screen are told apart at a glance even when small.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "asset_set.h"
#include "image.h"

namespace assets {

namespace {

constexpr int kW = 120;
constexpr int kH = 80;

namespace c {
const Color red = rgb(0xC8102E);
const Color navy = rgb(0x1B2A5C);
const Color royal = rgb(0x2456A6);
const Color sky = rgb(0x6CB4E4);
const Color teal = rgb(0x00808A);
const Color green = rgb(0x1E7B3C);
const Color lime = rgb(0x8DC63F);
const Color yellow = rgb(0xFFD100);
const Color gold = rgb(0xE0A526);
const Color orange = rgb(0xF07F13);
const Color white = rgb(0xFFFFFF);
const Color black = rgb(0x1A1A1A);
const Color purple = rgb(0x6A2C91);
const Color maroon = rgb(0x7A1F33);
const Color pink = rgb(0xE5579A);
}  // namespace c

using shape::Point;
using Painter = std::function<void(Image&)>;

// Indexed by flag number; docs/assets.md describes each.
const Painter kFlags[] = {
    // 00 teal field, yellow sun disc
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::teal);
        im.fill(shape::circle(60, 40, 22), c::yellow);
    },
    // 01 navy / gold / navy bands, the gold one twice as tall
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::navy);
        im.fill(shape::rect(0, 20, kW, 60), c::gold);
    },
    // 02 purple / white / orange upright thirds
    [](Image& im) {
        im.fill(shape::rect(0, 0, 40, kH), c::purple);
        im.fill(shape::rect(40, 0, 80, kH), c::white);
        im.fill(shape::rect(80, 0, kW, kH), c::orange);
    },
    // 03 green field, yellow cross set toward the hoist
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::green);
        im.fill(shape::rect(32, 0, 48, kH), c::yellow);
        im.fill(shape::rect(0, 32, kW, 48), c::yellow);
    },
    // 04 black field, orange diagonal cross
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::black);
        im.fill(shape::band({-12, -8}, {132, 88}, 9), c::orange);
        im.fill(shape::band({-12, 88}, {132, -8}, 9), c::orange);
    },
    // 05 yellow over sky blue, split on the rising diagonal by a white band
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::sky);
        im.fill(shape::polygon({{0, 0}, {kW, 0}, {0, kH}}), c::yellow);
        im.fill(shape::band({-12, 88}, {132, -8}, 7), c::white);
    },
    // 06 white over green, maroon triangle at the hoist
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, 40), c::white);
        im.fill(shape::rect(0, 40, kW, kH), c::green);
        im.fill(shape::polygon({{0, 0}, {54, 40}, {0, kH}}), c::maroon);
    },
    // 07 royal blue field, white star inside a gold ring
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::royal);
        im.fill(shape::ring(60, 40, 27, 32), c::gold);
        im.fill(shape::star(60, 41.5, 24, 9.5, 5), c::white);
    },
    // 08 red field, white canton with a blue star
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::red);
        im.fill(shape::rect(0, 0, 54, 40), c::white);
        im.fill(shape::star(27, 21, 15, 6, 5), c::royal);
    },
    // 09 pink and white checkerboard, 6 × 4
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::white);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 6; ++col) {
                if ((row + col) % 2 == 0) {
                    im.fill(shape::rect(col * 20, row * 20, col * 20 + 20, row * 20 + 20), c::pink);
                }
            }
        }
    },
    // 10 lime field, white and navy target rings
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::lime);
        im.fill(shape::circle(60, 40, 29), c::white);
        im.fill(shape::circle(60, 40, 21), c::navy);
        im.fill(shape::circle(60, 40, 9), c::white);
    },
    // 11 seven royal blue and white stripes
    [](Image& im) {
        for (int i = 0; i < 7; ++i) {
            im.fill(shape::rect(0, kH * i / 7.0, kW, kH * (i + 1) / 7.0),
                    i % 2 == 0 ? c::royal : c::white);
        }
    },
    // 12 quartered red and yellow
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::yellow);
        im.fill(shape::rect(0, 0, 60, 40), c::red);
        im.fill(shape::rect(60, 40, kW, kH), c::red);
    },
    // 13 yellow hoist with a saw-tooth edge into purple
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::purple);
        std::vector<Point> pts{{0, 0}, {30, 0}};
        constexpr int kTeeth = 5;
        for (int i = 0; i < kTeeth; ++i) {
            pts.push_back({48, kH * (i + 0.5) / kTeeth});
            pts.push_back({30, kH * (i + 1.0) / kTeeth});
        }
        pts.push_back({0, kH});
        im.fill(shape::polygon(pts), c::yellow);
    },
    // 14 sky over navy, orange rising sun with rays on the horizon
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::sky);
        const double pi = 3.14159265358979323846;
        for (int i = 0; i < 9; ++i) {
            const double a = pi * (i + 0.5) / 9.0;  // fanned over the upper half
            const Point tip{60 - 44 * std::cos(a), 54 - 44 * std::sin(a)};
            const Point l{60 - 20 * std::cos(a - 0.09), 54 - 20 * std::sin(a - 0.09)};
            const Point r{60 - 20 * std::cos(a + 0.09), 54 - 20 * std::sin(a + 0.09)};
            im.fill(shape::polygon({l, tip, r, {60, 54}}), c::orange);
        }
        im.fill(shape::circle(60, 54, 20), c::orange);
        im.fill(shape::rect(0, 54, kW, kH), c::navy);
    },
    // 15 black field in an orange frame, three white dots
    [](Image& im) {
        im.fill(shape::rect(0, 0, kW, kH), c::orange);
        im.fill(shape::rect(9, 9, kW - 9, kH - 9), c::black);
        for (int i = 0; i < 3; ++i) im.fill(shape::circle(34 + 26 * i, 40, 9), c::white);
    },
};

}  // namespace

std::vector<AssetFile> makeFlags() {
    std::vector<AssetFile> files;
    int index = 0;
    for (const Painter& paint : kFlags) {
        Image image(kW, kH, c::white);
        paint(image);
        char name[32];
        std::snprintf(name, sizeof name, "flags/flag_%02d.png", index++);
        files.push_back({name, encodePng(image, 3)});
    }
    return files;
}

}  // namespace assets
