// draw.cpp -- lines, boxes, elliptic arcs, flood fill and colour packing on the screen.
//
// Every primitive writes through detail::plot, which skips points off the screen.
#include "draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "surface.hpp"

namespace platform {
namespace {

using detail::Surface;

// Bresenham's line, both end points included.
void plot_line(Surface& s, int x1, int y1, int x2, int y2, std::uint32_t colour) {
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        detail::plot(s, x1, y1, colour);
        if (x1 == x2 && y1 == y2) return;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y1 += step_y;
        }
    }
}

void plot_filled_box(Surface& s, int x1, int y1, int x2, int y2, std::uint32_t colour) {
    // Only the part on the screen is walked; plot still guards every point.
    int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), s.width - 1);
    int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), s.height - 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) detail::plot(s, x, y, colour);
}

void plot_shape(Surface& s, int x1, int y1, int x2, int y2, std::uint32_t colour, LineShape shape) {
    switch (shape) {
        case LineShape::Line:
            plot_line(s, x1, y1, x2, y2, colour);
            break;
        case LineShape::Box:
            plot_line(s, x1, y1, x2, y1, colour);
            plot_line(s, x1, y2, x2, y2, colour);
            plot_line(s, x1, y1, x1, y2, colour);
            plot_line(s, x2, y1, x2, y2, colour);
            break;
        case LineShape::FilledBox:
            plot_filled_box(s, x1, y1, x2, y2, colour);
            break;
    }
}

// The arc is sampled finely enough that consecutive points lie at most half a pixel apart
// along each axis; each sample is rounded to the nearest pixel, so the outline is an
// unbroken 8-connected chain that a 4-connected fill cannot cross.
void plot_arc(Surface& s, int cx, int cy, double radius, std::uint32_t colour, double start,
              double end, double aspect) {
    aspect = std::fabs(aspect);
    double rx = aspect < 1 ? radius : radius / aspect;
    double ry = aspect < 1 ? radius * aspect : radius;
    double sweep = start > end ? end - start + 2 * std::numbers::pi : end - start;
    double reach = std::max(std::fabs(rx), std::fabs(ry));
    if (!std::isfinite(sweep) || !std::isfinite(reach)) return;
    constexpr double kMaxSteps = 1 << 22;
    int steps = static_cast<int>(std::min(kMaxSteps, std::ceil(sweep * reach * 2)));
    for (int i = 0; i <= steps; ++i) {
        double angle = steps == 0 ? start : start + sweep * i / steps;
        long x = std::lround(cx + rx * std::cos(angle));
        long y = std::lround(cy - ry * std::sin(angle));  // screen y grows downwards
        detail::plot(s, static_cast<int>(x), static_cast<int>(y), colour);
    }
}

// A 4-connected fill with an explicit stack: each pixel is pushed at most once.
void fill_from(Surface& s, int x, int y, std::uint32_t fill, std::uint32_t border) {
    if (!s.contains(x, y) || s.row(y)[x] == border) return;
    std::vector<std::uint8_t> seen(s.pixels.size(), 0);
    std::vector<std::size_t> pending;
    auto visit = [&](int px, int py) {
        if (!s.contains(px, py)) return;
        std::size_t index = static_cast<std::size_t>(py) * s.width + px;
        if (seen[index] || s.pixels[index] == border) return;
        seen[index] = 1;
        pending.push_back(index);
    };
    visit(x, y);
    while (!pending.empty()) {
        std::size_t index = pending.back();
        pending.pop_back();
        int px = static_cast<int>(index % s.width), py = static_cast<int>(index / s.width);
        detail::plot(s, px, py, fill);
        visit(px - 1, py);
        visit(px + 1, py);
        visit(px, py - 1);
        visit(px, py + 1);
    }
}

}  // namespace

void draw_line(int x1, int y1, int x2, int y2, LineShape shape) {
    detail::draw_on_screen([&](Surface& s) { plot_shape(s, x1, y1, x2, y2, s.foreground, shape); });
}

void draw_line(int x1, int y1, int x2, int y2, std::uint32_t colour, LineShape shape) {
    detail::draw_on_screen([&](Surface& s) { plot_shape(s, x1, y1, x2, y2, colour, shape); });
}

void draw_circle(int cx, int cy, double radius, double start, double end, double aspect) {
    detail::draw_on_screen(
        [&](Surface& s) { plot_arc(s, cx, cy, radius, s.foreground, start, end, aspect); });
}

void draw_circle(int cx, int cy, double radius, std::uint32_t colour, double start, double end,
                 double aspect) {
    detail::draw_on_screen(
        [&](Surface& s) { plot_arc(s, cx, cy, radius, colour, start, end, aspect); });
}

void flood_fill(int x, int y) {
    detail::draw_on_screen([&](Surface& s) { fill_from(s, x, y, s.foreground, s.foreground); });
}

void flood_fill(int x, int y, std::uint32_t fill, std::uint32_t border) {
    detail::draw_on_screen([&](Surface& s) { fill_from(s, x, y, fill, border); });
}

std::uint32_t pack_rgb32(int red, int green, int blue) {
    auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    std::uint32_t colour = 0xFF000000u | clamp(red) << 16 | clamp(green) << 8 | clamp(blue);
    statement_boundary();
    return colour;
}

}  // namespace platform
