// painter.cpp -- shapes, paints and the coverage-sampled canvas.
#include "painter.hpp"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace assets {

float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float length(Vec a) { return std::sqrt(dot(a, a)); }

// Channels are 0..255 but alpha is already 0..1. Nothing is clamped here.
Color rgb(int r, int g, int b, float alpha) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, alpha};
}

// Clamping t keeps the result between the two colours, alpha included.
Color mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A factor of 0.5 halves the channels, while 1.25 goes a quarter of the way to white; 2 or more is
// plain white. The white takes c.a so that alpha stays unchanged.
Color shade(Color c, float factor) {
    if (factor <= 1.0f) return {c.r * factor, c.g * factor, c.b * factor, c.a};
    return mix(c, {1, 1, 1, c.a}, factor - 1.0f);
}

Color with_alpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

// ---- Shapes --------------------------------------------------------------------------------

Shape circle(Vec centre, float radius) {
    return [=](Vec p) { return length(p - centre) - radius; };
}

// Estimates the distance by dividing how far k0 is from 1, its value on the edge, by its rate of
// change. With rx 4 and ry 2, a point 6 to the right has k0 1.5 and k1 0.375, giving 1.5 * 0.5 /
// 0.375 = 2.
Shape ellipse(Vec centre, float rx, float ry) {
    return [=](Vec p) {
        Vec q = p - centre;
        float k0 = length({q.x / rx, q.y / ry});
        float k1 = length({q.x / (rx * rx), q.y / (ry * ry)});
        // At the centre k1 is zero and the division would fail; the nearest edge is the smaller
        // radius away.
        if (k1 < 1e-6f) return -std::min(rx, ry);
        return k0 * (k0 - 1.0f) / k1;
    };
}

// Folds the point into one quadrant, measures to a box shrunk by the radius, then subtracts the
// radius to round the corners. The radius should not exceed half the shorter side.
Shape rounded_box(Vec min, Vec max, float radius) {
    Vec centre = (min + max) * 0.5f;
    Vec half = (max - min) * 0.5f;
    return [=](Vec p) {
        float qx = std::fabs(p.x - centre.x) - half.x + radius;
        float qy = std::fabs(p.y - centre.y) - half.y + radius;
        float outside = length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

// Keeps the squared distance to the nearest edge and takes one root at the end. The sign flips at
// each crossing, so regions covered twice count as outside. Needs at least one point, and
// neighbouring points must differ because of the division by dot(e, e).
Shape polygon(std::vector<Vec> v) {
    return [v = std::move(v)](Vec p) {
        float d = dot(p - v[0], p - v[0]);
        float sign = 1.0f;
        // j starts at the last vertex, so the closing edge is included without repeating the first
        // point.
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            Vec e = v[j] - v[i];
            Vec w = p - v[i];
            float t = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
            Vec b = w - e * t;
            d = std::min(d, dot(b, b));
            // One comparison includes equality and the other does not, so a vertex level with p is
            // not counted for both of its edges.
            bool c1 = p.y >= v[i].y;
            bool c2 = p.y < v[j].y;
            bool c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
}

static float segment_distance(Vec p, Vec a, Vec b) {
    Vec pa = p - a;
    Vec ba = b - a;
    float len2 = dot(ba, ba);
    // Clamping t to the ends gives strokes round caps. A zero-length segment is measured as the
    // point a.
    float t = len2 > 0 ? std::clamp(dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return length(pa - ba * t);
}

Shape segment(Vec a, Vec b, float width) {
    return [=](Vec p) { return segment_distance(p, a, b) - width * 0.5f; };
}

Shape polyline(std::vector<Vec> points, float width) {
    return [points = std::move(points), width](Vec p) {
        float d = 1e9f;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            d = std::min(d, segment_distance(p, points[i], points[i + 1]));
        // A single point has no segment and becomes a round dot of diameter `width`. An empty list
        // keeps the huge distance.
        if (points.size() == 1) d = length(p - points[0]);
        return d - width * 0.5f;
    };
}

// Returns pieces + 1 points, both ends included; pieces must be at least 1. Halfway along, the
// weights are 1/4, 1/2 and 1/4.
std::vector<Vec> curve_points(Vec a, Vec control, Vec b, int pieces) {
    std::vector<Vec> points;
    for (int i = 0; i <= pieces; ++i) {
        float t = float(i) / float(pieces);
        float u = 1.0f - t;
        points.push_back(a * (u * u) + control * (2 * u * t) + b * (t * t));
    }
    return points;
}

Shape curve(Vec a, Vec control, Vec b, float width) {
    return polyline(curve_points(a, control, b, 16), width);
}

Shape unite(Shape a, Shape b) {
    return [=](Vec p) { return std::min(a(p), b(p)); };
}
Shape intersect(Shape a, Shape b) {
    return [=](Vec p) { return std::max(a(p), b(p)); };
}
// Negating b swaps its inside and outside, so this is the intersection of a with everything
// outside b.
Shape subtract(Shape a, Shape b) {
    return [=](Vec p) { return std::max(a(p), -b(p)); };
}
Shape outline(Shape s, float width) {
    return [=](Vec p) { return std::fabs(s(p)) - width * 0.5f; };
}
Shape grow(Shape s, float by) {
    return [=](Vec p) { return s(p) - by; };
}
// Shifts the question, not the shape: the point is moved back by the same amount before asking s.
Shape moved(Shape s, Vec by) {
    return [=](Vec p) { return s(p - by); };
}
// Turns the point back by the angle before asking s. A positive angle carries +x towards +y, which
// is clockwise on the canvas, where y grows downwards.
Shape rotated(Shape s, Vec centre, float radians) {
    float c = std::cos(radians);
    float n = std::sin(radians);
    return [=](Vec p) {
        Vec q = p - centre;
        return s(Vec{q.x * c + q.y * n, -q.x * n + q.y * c} + centre);
    };
}

// ---- Paints --------------------------------------------------------------------------------

static Color colour_at(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().at) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            float k = span > 0 ? (t - stops[i - 1].at) / span : 1.0f;
            return mix(stops[i - 1].color, stops[i].color, k);
        }
    }
    return stops.back().color;
}

Paint solid(Color c) {
    return [=](Vec) { return c; };
}

// Projects the point on the axis, so t is 0 at `from` and 1 at `to`. The two must differ, as len2
// divides.
Paint linear(Vec from, Vec to, std::vector<Stop> stops) {
    Vec axis = to - from;
    float len2 = dot(axis, axis);
    return [=](Vec p) { return colour_at(stops, dot(p - from, axis) / len2); };
}

Paint radial(Vec centre, float radius, std::vector<Stop> stops) {
    return [=](Vec p) { return colour_at(stops, length(p - centre) / radius); };
}

// ---- Noise ---------------------------------------------------------------------------------

static float lattice(int x, int y, std::uint32_t seed) {
    // Unsigned arithmetic makes overflow and negative coordinates wrap in a defined way, which the
    // repeatable result depends on.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, and the range includes both 0 and 1.
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float value_noise(float x, float y, std::uint32_t seed) {
    // floor, not a plain cast, keeps cells continuous below zero: -0.25 lies in cell -1 with
    // fraction 0.75.
    int ix = int(std::floor(x));
    int iy = int(std::floor(y));
    float fx = x - float(ix);
    float fy = y - float(iy);
    // This easing has zero slope at both ends, so cell borders show no crease; 0.25 becomes about
    // 0.156.
    float sx = fx * fx * (3 - 2 * fx);
    float sy = fy * fy * (3 - 2 * fy);
    float top = lattice(ix, iy, seed) + (lattice(ix + 1, iy, seed) - lattice(ix, iy, seed)) * sx;
    float bottom = lattice(ix, iy + 1, seed) +
                   (lattice(ix + 1, iy + 1, seed) - lattice(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Each octave doubles the frequency and halves the strength, with its own seed. Dividing by the
// total weight, 1.75 for three octaves, keeps the result in 0..1. Needs at least one octave.
float fractal_noise(float x, float y, std::uint32_t seed, int octaves) {
    float sum = 0;
    float weight = 0;
    float amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += value_noise(x, y, seed + 101u * std::uint32_t(i)) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
    }
    return sum / weight;
}

// ---- Canvas --------------------------------------------------------------------------------

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      clip_{0, 0, width, height},
      pixels_(std::size_t(width) * std::size_t(height), Color{0, 0, 0, 0}) {}

void Canvas::set_view(Vec origin, float scale) {
    origin_ = origin;
    scale_ = scale;
}

// Clamping to the canvas keeps the loops in fill within bounds. A rectangle with its ends reversed
// paints nothing.
void Canvas::set_clip(int x0, int y0, int x1, int y1) {
    clip_[0] = std::clamp(x0, 0, width_);
    clip_[1] = std::clamp(y0, 0, height_);
    clip_[2] = std::clamp(x1, 0, width_);
    clip_[3] = std::clamp(y1, 0, height_);
}

// Takes a straight colour and multiplies it by its alpha while storing. Half-transparent white on
// an empty pixel is stored as 0.5 in all four components. Only the canvas bounds are checked here;
// callers that want the clip must apply it themselves.
void Canvas::blend(int x, int y, Color c, float cover) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Color& d = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    float a = std::clamp(c.a * cover, 0.0f, 1.0f);
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

// Coverage of a pixel is the signed distance at its centre, in pixels, mapped through a
// one-pixel ramp: a close and cheap stand-in for the area of the pixel inside the edge.
void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
    for (int y = clip_[1]; y < clip_[3]; ++y) {
        for (int x = clip_[0]; x < clip_[2]; ++x) {
            // Inverts the view at the pixel's centre, hence the 0.5.
            Vec p{(float(x) + 0.5f - origin_.x) / scale_, (float(y) + 0.5f - origin_.y) / scale_};
            // The scale converts the distance to pixels: 0.25 outside gives a cover of 0.25, and
            // half a pixel inside gives 1.
            float cover = std::clamp(0.5f - shape(p) * scale_, 0.0f, 1.0f);
            if (cover <= 0) continue;
            blend(x, y, paint(p), cover * opacity);
        }
    }
}

// Works in canvas pixels, ignoring the view but honouring the clip.
void Canvas::draw(const Canvas& picture, int x0, int y0, float opacity) {
    for (int y = 0; y < picture.height_; ++y) {
        for (int x = 0; x < picture.width_; ++x) {
            int tx = x0 + x;
            int ty = y0 + y;
            if (tx < clip_[0] || ty < clip_[1] || tx >= clip_[2] || ty >= clip_[3]) continue;
            Color s =
                picture.pixels_[std::size_t(y) * std::size_t(picture.width_) + std::size_t(x)];
            Color& d = pixels_[std::size_t(ty) * std::size_t(width_) + std::size_t(tx)];
            float a = s.a * opacity;
            // The source is already premultiplied, so it is scaled by opacity alone; using `a`
            // would apply its alpha twice.
            d.r = s.r * opacity + d.r * (1 - a);
            d.g = s.g * opacity + d.g * (1 - a);
            d.b = s.b * opacity + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

// Replaces every pixel, whatever the clip, and premultiplies the colour to match the storage.
void Canvas::clear(Color c) {
    for (Color& p : pixels_) p = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// Undoes the premultiplication. Unlike blend, it does not check the coordinates.
Color Canvas::pixel(int x, int y) const {
    Color p = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    if (p.a <= 0) return {0, 0, 0, 0};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

static std::uint8_t to_byte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Alpha is in the top byte, so opaque red is 0xFFFF0000.
std::uint32_t Canvas::argb(int x, int y) const {
    Color c = pixel(x, y);
    return std::uint32_t(to_byte(c.a)) << 24 | std::uint32_t(to_byte(c.r)) << 16 |
           std::uint32_t(to_byte(c.g)) << 8 | std::uint32_t(to_byte(c.b));
}

std::vector<std::uint8_t> Canvas::rgba8() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Color c = pixel(x, y);
            std::uint8_t a = to_byte(c.a);
            // Colour under an alpha that rounds to zero is written as zero, so invisible pixels
            // carry no stray values.
            bool clear = a == 0;
            out.push_back(clear ? 0 : to_byte(c.r));
            out.push_back(clear ? 0 : to_byte(c.g));
            out.push_back(clear ? 0 : to_byte(c.b));
            out.push_back(a);
        }
    }
    return out;
}

bool Canvas::save_png(const std::string& path) const {
    std::vector<std::uint8_t> bytes = rgba8();
    return stbi_write_png(path.c_str(), width_, height_, 4, bytes.data(), width_ * 4) != 0;
}

}  // namespace assets
