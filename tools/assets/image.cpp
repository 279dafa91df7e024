/*
 * Paints antialiased shapes onto an image of floating-point colours and encodes it as PNG bytes. A
 * shape is a function that tells whether a point lies inside, so shapes combine freely before
 * painting. Filling samples the shape inside each pixel, averages the colours found and blends
 * them by the share covered. Each fill lies over the earlier ones, so their order matters, and
 * values are rounded to bytes only when encoding.
 */
#include "image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

// Static so this copy of the writer cannot clash with another one linked elsewhere.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace assets {

Color rgb(std::uint32_t hex) {
    // Red sits in bits 16 to 23, green and blue below it; higher bits are ignored. 0xC8102E gives
    // a red of 200 / 255, about 0.784.
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, 1.0};
}

Color withAlpha(Color c, double a) {
    // Replaces the alpha; the old one is not multiplied in.
    c.a = a;
    return c;
}

// Alpha is mixed along with the colour. t is not clamped, so values outside 0 to 1 run past the
// two ends.
Color mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Scales the channels and keeps alpha: 0.2 turns 0.5 into 0.6 and 0.9 into 1.08, clamped to 1.
// Negative amounts darken, and black stays black.
Color shade(Color c, double amount) {
    const double k = 1.0 + amount;
    return {std::clamp(c.r * k, 0.0, 1.0), std::clamp(c.g * k, 0.0, 1.0),
            std::clamp(c.b * k, 0.0, 1.0), c.a};
}

Image::Image(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Source-over blending with colours not premultiplied by alpha. Half coverage of an opaque colour
// gives alpha 0.5 on an empty pixel and 1 on an opaque one.
void Image::blend(int x, int y, Color c, double coverage) {
    Color& d = at(x, y);
    const double sa = std::clamp(c.a * coverage, 0.0, 1.0);
    const double outA = sa + d.a * (1.0 - sa);
    // Nothing visible remains, and the division below would be by zero.
    if (outA <= 0.0) {
        d = {c.r, c.g, c.b, 0.0};
        return;
    }
    // Dividing by the resulting alpha undoes the weighting, so an edge over an empty pixel keeps
    // the pure colour and does not darken.
    auto over = [&](double s, double dst) { return (s * sa + dst * d.a * (1.0 - sa)) / outA; };
    d = {over(c.r, d.r), over(c.g, d.g), over(c.b, d.b), outA};
}

void Image::fill(const Shape& shape, Color c) {
    fillWith(shape, [&](double, double) { return c; });
}

// The paint function is called only for samples inside the shape, with their position in pixels,
// so a colour can vary within one pixel.
void Image::fillWith(const Shape& shape, const std::function<Color(double x, double y)>& paint) {
    constexpr int kSamples = 4;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            int inside = 0;
            Color sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel on each axis,
                    // never on its border.
                    const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
                    if (!shape(px, py)) continue;
                    const Color c = paint(px, py);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
                    ++inside;
                }
            }
            if (inside == 0) continue;
            // The average is over the hits alone, since coverage goes to the blend separately.
            // With 8 of 16 samples inside, coverage is 0.5; dividing by 16 here would count it
            // twice.
            const Color avg{sum.r / inside, sum.g / inside, sum.b / inside, sum.a / inside};
            blend(x, y, avg, inside / double(kSamples * kSamples));
        }
    }
}

namespace {

std::uint8_t toByte(double v) {
    // Rounds to the nearest byte, so 0.5 becomes 128; clamping first keeps the cast in range.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The PNG writer's callback: context is the vector handed over with it, and data is appended so
// that output may come in several pieces.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// With three channels alpha is dropped, not blended against a background. Rows are packed without
// padding, which the stride passed to the writer relies on.
std::vector<std::uint8_t> encodePng(const Image& image, int channels) {
    if (channels != 3 && channels != 4) throw std::invalid_argument("PNG needs 3 or 4 channels");
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.width()) * image.height() * channels);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Color& c = image.at(x, y);
            raw.push_back(toByte(c.r));
            raw.push_back(toByte(c.g));
            raw.push_back(toByte(c.b));
            if (channels == 4) raw.push_back(toByte(c.a));
        }
    }
    // The writer's settings are globals; set them every time so no earlier caller changes output.
    stbi_write_png_compression_level = 9;
    // At -1 the writer chooses a filter for each row itself.
    stbi_write_force_png_filter = -1;
    std::vector<std::uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, image.width(), image.height(), channels,
                                raw.data(), image.width() * channels)) {
        throw std::runtime_error("PNG encoding failed");
    }
    return png;
}

namespace shape {

Shape rect(double x0, double y0, double x1, double y1) {
    // The right and bottom edges are left out, so rectangles that share an edge never both claim a
    // point on it.
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape roundedRect(double x0, double y0, double x1, double y1, double radius) {
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // The nearest point of the rectangle shrunk by the radius. Along straight sides one
        // difference is zero, so only corners are cut. The radius must not exceed half of either
        // side, or the clamp bounds would cross.
        const double cx = std::clamp(x, x0 + radius, x1 - radius);
        const double cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape circle(double cx, double cy, double radius) {
    return [=](double x, double y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        // Scales the ellipse to a unit circle, so neither radius may be zero.
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
}

Shape ring(double cx, double cy, double innerRadius, double outerRadius) {
    return [=](double x, double y) {
        const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 <= outerRadius * outerRadius && d2 >= innerRadius * innerRadius;
    };
}

Shape polygon(std::vector<Point> points) {
    return [pts = std::move(points)](double x, double y) {
        bool inside = false;
        // j trails i by one and starts at the last point, which closes the outline. With no points
        // the index wraps around, but the loop never runs.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Point& a = pts[i];
            const Point& b = pts[j];
            // Counts the edges crossed to the right of the point; an odd number means inside. The
            // uneven comparison counts a shared corner once and skips level edges, which would
            // divide by zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        return inside;
    };
}

Shape star(double cx, double cy, double outerRadius, double innerRadius, int points,
           double rotation) {
    std::vector<Point> pts;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0) ? outerRadius : innerRadius;
        // Angle 0 points up because y grows downward. Five points give ten corners 36 degrees
        // apart, alternating between the outer and the inner radius.
        const double angle = rotation + pi * i / points;
        pts.push_back({cx + r * std::sin(angle), cy - r * std::cos(angle)});
    }
    return polygon(std::move(pts));
}

Shape band(Point a, Point b, double halfWidth) {
    return [=](double x, double y) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        // The nearest place on the segment, held between its ends, so the band has round caps. The
        // two points must differ, as the squared length divides here.
        const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0);
        const double px = a.x + t * dx - x, py = a.y + t * dy - y;
        return px * px + py * py <= halfWidth * halfWidth;
    };
}

Shape unite(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

// Points on the edge of b are removed too wherever b counts its edge as inside.
Shape subtract(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && !b(x, y); };
}

}  // namespace shape

}  // namespace assets
