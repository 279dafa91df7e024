// Pictures for the generator: a floating-point RGBA canvas, smooth-edged shape filling and PNG
// encoding. Colours are sRGB values in 0..1 with straight (not premultiplied) alpha.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace assets {

struct Color {
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
};

// 0xRRGGBB, opaque.
Color rgb(std::uint32_t hex);
Color withAlpha(Color c, double a);
// Straight interpolation of all four channels, t in 0..1.
Color mix(Color a, Color b, double t);
// Scales brightness by (1 + amount), clamped; amount -0.1 darkens by a tenth.
Color shade(Color c, double amount);

// Whether the point (x, y) in pixel units lies inside a shape; pixel (i, j) spans [i, i+1).
using Shape = std::function<bool(double x, double y)>;

class Image {
  public:
    Image(int width, int height, Color fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Color& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    const Color& at(int x, int y) const {
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    }

    // Paints `c` over the pixels inside `shape`, each weighted by the share of its 4×4 sample
    // points that fall inside, so edges come out smooth without a rasteriser.
    void fill(const Shape& shape, Color c);
    // Like fill, with the colour taken at each sample point (averaged over the covered samples).
    void fillWith(const Shape& shape, const std::function<Color(double x, double y)>& paint);
    // Alpha-composites `c` over one pixel with the given coverage.
    void blend(int x, int y, Color c, double coverage = 1.0);

  private:
    int width_;
    int height_;
    std::vector<Color> pixels_;
};

// PNG bytes of the image with 3 (RGB) or 4 (RGBA) channels.
std::vector<std::uint8_t> encodePng(const Image& image, int channels);

// Shapes in pixel coordinates.
namespace shape {
struct Point {
    double x, y;
};
Shape rect(double x0, double y0, double x1, double y1);
Shape roundedRect(double x0, double y0, double x1, double y1, double radius);
Shape circle(double cx, double cy, double radius);
Shape ellipse(double cx, double cy, double rx, double ry);
Shape ring(double cx, double cy, double innerRadius, double outerRadius);
// A closed polygon, even-odd rule.
Shape polygon(std::vector<Point> points);
// A star with `points` tips; `rotation` 0 puts a tip straight up.
Shape star(double cx, double cy, double outerRadius, double innerRadius, int points,
           double rotation = 0.0);
// A straight band of the given half width between two points.
Shape band(Point a, Point b, double halfWidth);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
}  // namespace shape

}  // namespace assets
