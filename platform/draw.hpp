// draw.hpp -- drawing primitives on the screen.
//
// Every primitive goes through one clipping pixel writer: points off the screen are not
// drawn. A primitive given no colour uses the screen's foreground colour.
#pragma once

#include <cstdint>

namespace platform {

enum class LineShape { Line, Box, FilledBox };

// A line including both end points, a box outline or a filled box with corners (x1, y1)
// and (x2, y2), both inclusive.
void draw_line(int x1, int y1, int x2, int y2, LineShape shape = LineShape::Line);
void draw_line(int x1, int y1, int x2, int y2, std::uint32_t colour,
               LineShape shape = LineShape::Line);

// An elliptic arc around (cx, cy): angles in radians from the direction of growing x,
// counterclockwise as seen on the screen (pi/2 is the top), from `start` to `end`, through
// angle 0 when start > end. An aspect below 1 keeps `radius` as the horizontal semi-axis and
// makes the vertical one radius × aspect; above 1 the vertical is radius, the horizontal
// radius / aspect.
void draw_circle(int cx, int cy, double radius, double start, double end, double aspect);
void draw_circle(int cx, int cy, double radius, std::uint32_t colour, double start, double end,
                 double aspect);

// A 4-connected fill from (x, y) that stops at pixels of the border colour and at the
// screen's edge; nothing when the start pixel has the border colour. Without colours, fill
// and border are the foreground colour.
void flood_fill(int x, int y);
void flood_fill(int x, int y, std::uint32_t fill, std::uint32_t border);

// 0xFFRRGGBB from components clamped to 0..255.
std::uint32_t pack_rgb32(int red, int green, int blue);

}  // namespace platform
