// The home-screen icons of the web build: a paddle and a ball trailing a curl of light on the
// page's night blue, drawn in a square of 1 so that every size comes out the same picture. The
// picture keeps inside the middle four fifths, the part a round or squircle mask leaves.
#include <cmath>
#include <string>

#include "asset_set.h"
#include "image.h"

namespace assets {
namespace {

Image icon(int size) {
    const double s = size;
    Image im(size, size, rgb(0x0B0D14));
    // A soft disc of light behind the picture.
    im.fillWith(shape::circle(0.5 * s, 0.5 * s, 0.46 * s), [&](double x, double y) {
        const double d = std::hypot(x - 0.5 * s, y - 0.5 * s) / (0.46 * s);
        return withAlpha(rgb(0x1E2A4A), 1.0 - d * d);
    });
    // The curl of light the spinning ball leaves: a band of dots that widen towards the ball.
    for (int i = 0; i < 28; ++i) {
        const double t = i / 27.0;
        const double a = 3.6 - 2.5 * t;  // radians along the curl
        const double x = 0.52 * s + 0.25 * s * std::cos(a);
        const double y = 0.50 * s - 0.22 * s * std::sin(a);
        im.fill(shape::circle(x, y, (0.006 + 0.022 * t) * s),
                withAlpha(rgb(0xF9BF2E), 0.25 + 0.6 * t));
    }
    // The paddle: a red blade on a wooden handle, tilted.
    const shape::Point grip{0.30 * s, 0.80 * s}, neck{0.40 * s, 0.64 * s};
    im.fill(shape::band(grip, neck, 0.055 * s), rgb(0xC98A4B));
    im.fill(shape::band({0.32 * s, 0.77 * s}, {0.39 * s, 0.66 * s}, 0.02 * s), rgb(0xA66C35));
    im.fill(shape::ellipse(0.47 * s, 0.50 * s, 0.17 * s, 0.19 * s), rgb(0x7A1F1F));
    im.fill(shape::ellipse(0.47 * s, 0.50 * s, 0.155 * s, 0.175 * s), rgb(0xD63A3A));
    // The ball, where the curl ends.
    const double bx = 0.52 * s + 0.25 * s * std::cos(1.1), by = 0.50 * s - 0.22 * s * std::sin(1.1);
    im.fill(shape::circle(bx, by, 0.075 * s), rgb(0xFFF4DC));
    im.fill(shape::circle(bx - 0.02 * s, by - 0.02 * s, 0.03 * s), withAlpha(rgb(0xFFFFFF), 0.8));
    return im;
}

}  // namespace

std::vector<AssetFile> makeIcons() {
    std::vector<AssetFile> out;
    for (int size : {192, 512})
        out.push_back({"icons/icon_" + std::to_string(size) + ".png", encodePng(icon(size), 3)});
    return out;
}

}  // namespace assets
