// art.hpp -- the pictures the asset maker draws, each as a canvas of its final size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "painter.hpp"

namespace assets {

enum class Symbol { bar, bell, plum, orange, cherry };

// Paints a symbol into the 32 × 32 design square of the canvas's current view.
void paint_symbol(Canvas& canvas, Symbol symbol);
// A symbol alone on a transparent square of `size` pixels.
Canvas symbol_picture(Symbol symbol, int size);

Canvas logo_picture();                       // about 62 × 34, for the white oval
Canvas plank_picture();                      // 50 × 400, one cabinet side
Canvas score_table_picture();                // 200 × 140, the pay rules
Canvas button_picture(int coins, bool lit);  // 66 × 59
Canvas icon_picture();                       // 256 × 256

// The icon as C++ source: kIconPixels, 0xAARRGGBB row by row.
bool write_icon_source(const Canvas& icon, const std::string& path);

}  // namespace assets
