// score_table.cpp -- the pay table: each paying line as reel cells and the coins it pays.
#include <array>
#include <optional>

#include "art.hpp"
#include "font.hpp"

namespace assets {
namespace {

// Paints the pay table on a 200 by 140 canvas: the panel first, then section headers and paying
// lines from top to bottom. A line holds one or more reel patterns that earn the same amount. Its
// cells run from the left edge, its amount is set against the right edge and dots fill the space
// between. The heights are written out by hand, so a taller cell needs new ones too.
constexpr int kCell = 13;      // one reel cell of a line, in pixels
constexpr int kTripleGap = 7;  // between alternative lines of the same win
constexpr int kLeft = 8;       // where the cells start
constexpr int kRight = 192;    // where the amounts end

using Reels = std::array<std::optional<Symbol>, 3>;  // empty: any symbol

struct PayLine {
    std::vector<Reels> alternatives;
    int amount;
};

const Color kGold = rgb(255, 208, 80);

void paint_background(Canvas& canvas) {
    canvas.clear(rgb(0, 0, 0));
    Shape panel = rounded_box({1, 1}, {199, 139}, 7);
    canvas.fill(panel, linear({0, 0}, {0, 140}, {{0, rgb(62, 20, 10)}, {1, rgb(28, 8, 4)}}));
    canvas.fill(
        outline(panel, 2.0f),
        linear({0, 0}, {0, 140},
               {{0, rgb(255, 225, 120)}, {0.5f, rgb(190, 130, 30)}, {1, rgb(255, 215, 100)}}));
}

void paint_header(Canvas& canvas, const std::string& title, int y) {
    // The shadow goes down first, one pixel right and below, so the gold letters cover all but its
    // edge.
    bitmap_text(canvas, title, kLeft + 1, y + 1, rgb(0, 0, 0, 0.7f));
    bitmap_text(canvas, title, kLeft, y, kGold);
    int rule_start = kLeft + bitmap_width(title) + 5;
    canvas.fill(segment({float(rule_start), float(y) + 3.5f}, {float(kRight), float(y) + 3.5f}, 1),
                with_alpha(kGold, 0.5f));
}

void paint_cell(Canvas& canvas, std::optional<Symbol> symbol, int x, int y) {
    Shape cell = rounded_box({float(x), float(y)}, {float(x + kCell), float(y + kCell)}, 2);
    canvas.fill(cell, rgb(0, 0, 0));
    canvas.fill(outline(cell, 1), rgb(120, 70, 35));
    if (symbol) {
        canvas.draw(symbol_picture(*symbol, kCell), x, y);
    } else {
        Vec c{float(x) + kCell * 0.5f, float(y) + kCell * 0.5f};
        canvas.fill(segment(c - Vec{2, 0}, c + Vec{2, 0}, 1.2f), rgb(110, 90, 80));
    }
}

void paint_amount(Canvas& canvas, int amount, int y) {
    std::string text = std::to_string(amount);
    float height = 10;
    float gap = 1.6f;
    // Longer amounts grow to the left, because the start is worked back from the fixed right edge.
    float left = float(kRight) - stroked_width(text, height, gap);
    Shape digits = stroked_text(text, {left, float(y) + 1.5f}, height, 2.2f, gap);
    canvas.fill(grow(digits, 1.0f), rgb(30, 5, 0));
    canvas.fill(digits, linear({0, float(y)}, {0, float(y + kCell)},
                               {{0, rgb(255, 245, 170)}, {1, rgb(235, 160, 20)}}));
    // The dots stop 4 pixels short of the digits: with left at 170 they fall at 150, 154, 158 and
    // 162. An amount wide enough to start at 154 or before gets none.
    for (float x = 150; x < left - 4; x += 4)
        canvas.fill(circle({x, float(y) + 7}, 0.7f), with_alpha(kGold, 0.45f));
}

void paint_line(Canvas& canvas, const PayLine& line, int y) {
    canvas.set_clip(0, y - 2, canvas.width(), y + kCell + 2);  // a line paints only its band
    int x = kLeft;
    for (const Reels& reels : line.alternatives) {
        for (std::size_t i = 0; i < 3; ++i)
            paint_cell(canvas, reels[i], x + int(i) * (kCell + 1), y);
        // One pattern is three 13-pixel cells and two 1-pixel gaps, 41 pixels, so patterns start
        // at 8, 56 and 104. The third ends at 145, just short of the dots; a fourth would run into
        // the amount.
        x += 3 * kCell + 2 + kTripleGap;
    }
    paint_amount(canvas, line.amount, y);
    canvas.reset_clip();
}

PayLine fruit_line(Symbol fruit, int amount) {
    // A bar may replace the first or the last fruit, but not the middle one and not both ends at
    // once.
    return {{{fruit, fruit, fruit}, {Symbol::bar, fruit, fruit}, {fruit, fruit, Symbol::bar}},
            amount};
}

}  // namespace

// The rules exactly as the game pays them, one bet size per section.
Canvas score_table_picture() {
    Canvas canvas(200, 140);
    paint_background(canvas);
    const auto c = Symbol::cherry;
    const std::nullopt_t any = std::nullopt;
    // A section's first line sits 9 below its header, and lines and the next header follow in
    // steps of 15: 4, 13, 28, 43, then 58.
    paint_header(canvas, "1 COIN", 4);
    paint_line(canvas, {{{c, c, c}}, 10}, 13);
    paint_line(canvas, {{{c, c, any}, {c, any, c}, {any, c, c}}, 5}, 28);
    paint_line(canvas, {{{c, any, any}, {any, any, c}}, 2}, 43);
    paint_header(canvas, "2 COINS", 58);
    paint_line(canvas, fruit_line(Symbol::bell, 18), 67);
    paint_line(canvas, fruit_line(Symbol::plum, 14), 82);
    paint_line(canvas, fruit_line(Symbol::orange, 10), 97);
    paint_header(canvas, "3 COINS", 112);
    paint_line(canvas, {{{Symbol::bar, Symbol::bar, Symbol::bar}}, 100}, 121);
    return canvas;
}

}  // namespace assets
