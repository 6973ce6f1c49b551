// draw.cpp -- lines, boxes, elliptic arcs, flood fill and colour packing on the screen.
//
// Every primitive writes through detail::plot, which skips points off the screen.
#include "draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "surface.hpp"

namespace platform {
namespace {

using detail::Surface;

// floor((major + 2·k·minor) / (2·major)) for 0 ≤ k ≤ major and 0 ≤ minor ≤ major < 2^32,
// split at k·minor / major so that no step overflows 64 bits.
std::int64_t minor_offset(std::uint64_t k, std::uint64_t major, std::uint64_t minor) {
    if (major == 0) return 0;
    std::uint64_t product = k * minor;
    return static_cast<std::int64_t>(product / major +
                                     (2 * (product % major) + major) / (2 * major));
}

// Bresenham's line, both end points included. Step k along the longer (major) axis lies
// minor_offset(k) pixels along the other one: the very points of the error-term walk. Each
// step is worked out from k, so only the steps whose major coordinate is on the screen are
// walked, and far-off end points cost nothing and cannot overflow.
void plot_line(Surface& s, int x1, int y1, int x2, int y2, std::uint32_t colour) {
    const std::int64_t dx = std::abs(std::int64_t{x2} - x1);
    const std::int64_t dy = std::abs(std::int64_t{y2} - y1);
    const bool x_major = dx >= dy;
    const std::int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    const std::int64_t major_start = x_major ? x1 : y1, minor_start = x_major ? y1 : x1;
    const int major_step = (x_major ? x1 < x2 : y1 < y2) ? 1 : -1;
    const int minor_step = (x_major ? y1 < y2 : x1 < x2) ? 1 : -1;
    const std::int64_t major_size = x_major ? s.width : s.height;
    const std::int64_t minor_size = x_major ? s.height : s.width;
    // The steps k whose major coordinate major_start + major_step·k is 0 .. major_size − 1.
    std::int64_t first = major_step > 0 ? -major_start : major_start - (major_size - 1);
    std::int64_t last = major_step > 0 ? major_size - 1 - major_start : major_start;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, major);
    for (std::int64_t k = first; k <= last; ++k) {
        std::int64_t along = major_start + major_step * k;
        std::int64_t across = minor_start + minor_step * minor_offset(k, major, minor);
        if (across < 0 || across >= minor_size) continue;
        if (x_major) {
            detail::plot(s, static_cast<int>(along), static_cast<int>(across), colour);
        } else {
            detail::plot(s, static_cast<int>(across), static_cast<int>(along), colour);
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
        double x = cx + rx * std::cos(angle);
        double y = cy - ry * std::sin(angle);  // screen y grows downwards
        // Samples off the screen are skipped before rounding, whose result a far-off one
        // would not fit.
        if (!(x >= -1 && x <= s.width && y >= -1 && y <= s.height)) continue;
        detail::plot(s, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), colour);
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
