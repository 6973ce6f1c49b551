// font.hpp -- the pictures' lettering: a stroked font and a tiny 5 × 7 bitmap font.
#pragma once

#include <string>

#include "painter.hpp"

namespace assets {

// Stroked capitals and digits (those the pictures use), as one shape in design units.
// `height` is the cap height; each glyph is two thirds as wide, with `gap` between glyphs.
Shape stroked_text(const std::string& text, Vec top_left, float height, float stroke, float gap);
float stroked_width(const std::string& text, float height, float gap);

// The bitmap font: 5 × 7 pixels per glyph and 1 pixel between glyphs, drawn at whole
// pixels `scale` times the size, for labels too small to anti-alias cleanly.
void bitmap_text(Canvas& canvas, const std::string& text, int x, int y, Color colour,
                 int scale = 1);
int bitmap_width(const std::string& text, int scale = 1);

}  // namespace assets
