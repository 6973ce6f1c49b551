// painter.hpp -- a small anti-aliased vector painter for the game's pictures.
//
// Shapes are signed distance functions in design units (negative inside); a canvas maps
// design units to pixels through its view and turns the distance at each pixel centre into
// coverage, so every edge is anti-aliased. Paints give a colour per design point, which
// makes linear and radial gradients as easy as flat colours.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assets {

struct Vec {
    float x = 0;
    float y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
float dot(Vec a, Vec b);
float length(Vec a);

// A colour with straight (not premultiplied) alpha, components 0..1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};
Color rgb(int r, int g, int b, float alpha = 1.0f);
Color mix(Color a, Color b, float t);
Color shade(Color c, float factor);  // factor < 1 darkens, > 1 brightens towards white
Color with_alpha(Color c, float alpha);

using Shape = std::function<float(Vec)>;
using Paint = std::function<Color(Vec)>;

Shape circle(Vec centre, float radius);
Shape ellipse(Vec centre, float rx, float ry);
Shape rounded_box(Vec min, Vec max, float radius);
Shape polygon(std::vector<Vec> points);
Shape segment(Vec a, Vec b, float width);
Shape polyline(std::vector<Vec> points, float width);
Shape curve(Vec a, Vec control, Vec b, float width);  // quadratic Bezier stroke
std::vector<Vec> curve_points(Vec a, Vec control, Vec b, int pieces);
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape outline(Shape s, float width);  // a band of `width` centred on the edge
Shape grow(Shape s, float by);
Shape moved(Shape s, Vec by);
Shape rotated(Shape s, Vec centre, float radians);

struct Stop {
    float at;
    Color color;
};
Paint solid(Color c);
Paint linear(Vec from, Vec to, std::vector<Stop> stops);
Paint radial(Vec centre, float radius, std::vector<Stop> stops);

// Smooth value noise in 0..1 from a fixed hash: the same point gives the same value on
// every build.
float value_noise(float x, float y, std::uint32_t seed);
float fractal_noise(float x, float y, std::uint32_t seed, int octaves);

// Premultiplied RGBA pixels with source-over painting.
class Canvas {
   public:
    Canvas(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Design point p lands on pixel coordinate origin + p * scale.
    void set_view(Vec origin, float scale);
    void reset_view() { set_view({0, 0}, 1); }
    void set_clip(int x0, int y0, int x1, int y1);  // pixels x0..x1-1, y0..y1-1
    void reset_clip() { set_clip(0, 0, width_, height_); }

    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    void fill(const Shape& shape, Color colour) { fill(shape, solid(colour)); }
    void draw(const Canvas& picture, int x, int y, float opacity = 1.0f);
    void clear(Color c);
    void blend(int x, int y, Color c, float cover = 1.0f);  // one pixel, source-over

    Color pixel(int x, int y) const;  // straight alpha
    std::uint32_t argb(int x, int y) const;
    std::vector<std::uint8_t> rgba8() const;
    bool save_png(const std::string& path) const;

   private:
    int width_;
    int height_;
    Vec origin_{0, 0};
    float scale_ = 1;
    int clip_[4];
    std::vector<Color> pixels_;  // premultiplied
};

}  // namespace assets
