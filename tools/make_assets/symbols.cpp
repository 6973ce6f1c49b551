// symbols.cpp -- the five reel symbols, drawn to sit clearly on the reels' black.
#include <cmath>

#include "art.hpp"
#include "font.hpp"

namespace assets {
namespace {

// Draws each symbol with vector shapes on a grid of 32 by 32 units, which symbol_picture scales to
// the size asked for; a bar below 20 pixels is set pixel by pixel instead. paint_symbol picks the
// painter from a table indexed by the symbol. The painters work from back to front: a dark,
// slightly larger shape makes the rim, a gradient fills the body, and shading and highlights come
// last. Changing the order of the fills therefore changes what is hidden.
void paint_leaf(Canvas& canvas, Vec stem, Vec tip, float width) {
    Vec along = tip - stem;
    // This is the leaf's axis turned a quarter circle and scaled to the given width. It divides by
    // the axis length, so stem and tip must be different points.
    Vec across = Vec{-along.y, along.x} * (width / length(along));
    std::vector<Vec> edge = curve_points(stem, (stem + tip) * 0.5f + across, tip, 10);
    std::vector<Vec> back = curve_points(tip, (stem + tip) * 0.5f - across, stem, 10);
    // The way back starts at the tip and ends at the stem, both already in edge, so its first and
    // last points are dropped to avoid doubled corners.
    edge.insert(edge.end(), back.begin() + 1, back.end() - 1);
    Shape leaf = polygon(edge);
    canvas.fill(grow(leaf, 0.7f), rgb(10, 45, 5));
    canvas.fill(leaf, linear(stem + across * 0.5f, stem - across * 0.5f,
                             {{0, rgb(150, 215, 60)}, {1, rgb(40, 120, 20)}}));
    canvas.fill(curve(stem, (stem + tip) * 0.5f + across * 0.15f, tip, 0.7f),
                rgb(30, 90, 15, 0.8f));
}

void paint_gloss(Canvas& canvas, Vec centre, float rx, float ry, float angle, float alpha) {
    // The ellipse turns about its own centre, so the angle tilts the highlight without moving it.
    canvas.fill(rotated(ellipse(centre, rx, ry), centre, angle), rgb(255, 255, 255, alpha));
}

void paint_cherry_ball(Canvas& canvas, Vec c, float r) {
    canvas.fill(circle(c, r + 0.9f), rgb(60, 0, 8));
    // The gradient starts up and to the left of the centre, as if lit from there. The far edge of
    // a ball of radius 6.9 is 3.8 + 6.9 = 10.7 from that point, and the gradient reaches 11.04, so
    // the darkest stop falls right at the edge.
    canvas.fill(circle(c, r), radial(c + Vec{-2.6f, -2.8f}, r * 1.6f,
                                     {{0, rgb(255, 120, 110)},
                                      {0.3f, rgb(225, 25, 35)},
                                      {0.75f, rgb(150, 0, 20)},
                                      {1, rgb(90, 0, 12)}}));
    paint_gloss(canvas, c + Vec{-2.8f, -3.0f}, 2.1f, 1.2f, -0.7f, 0.85f);
    canvas.fill(circle(c + Vec{2.6f, 3.4f}, 1.0f), rgb(255, 150, 150, 0.25f));
}

void paint_cherry(Canvas& canvas) {
    Vec join{20.5f, 4.5f};
    Color stem = rgb(95, 125, 30);
    // Both dark stems are laid before either light one; finishing one stem at a time would draw a
    // dark edge across the other where they join.
    canvas.fill(curve({10.5f, 16}, {12, 7}, join, 2.6f), rgb(30, 40, 5));
    canvas.fill(curve({22, 17.5f}, {22.5f, 9}, join, 2.6f), rgb(30, 40, 5));
    canvas.fill(curve({10.5f, 16}, {12, 7}, join, 1.4f), stem);
    canvas.fill(curve({22, 17.5f}, {22.5f, 9}, join, 1.4f), stem);
    paint_leaf(canvas, join, {29.5f, 3.5f}, 3.2f);
    // The balls come after the stems to cover their lower ends. Their centres are 12.4 apart and
    // their radii add up to 13.8, so they overlap and the left one, painted last, is in front.
    paint_cherry_ball(canvas, {22.3f, 23.3f}, 6.9f);
    paint_cherry_ball(canvas, {10.0f, 21.8f}, 6.9f);
}

void paint_plum(Canvas& canvas) {
    Vec c{16, 18.6f};
    Shape body = rotated(ellipse(c, 10.6f, 11.6f), c, 0.28f);
    // The stem begins 9.6 units from the plum's centre, inside its smaller radius of 10.6, so the
    // body painted later hides the lower end whatever its tilt.
    canvas.fill(curve({16, 9}, {15.5f, 5}, {18.5f, 2.5f}, 2.8f), rgb(40, 20, 5));
    canvas.fill(curve({16, 9}, {15.5f, 5}, {18.5f, 2.5f}, 1.5f), rgb(120, 80, 35));
    paint_leaf(canvas, {16.5f, 5.5f}, {6, 3.5f}, 2.8f);
    canvas.fill(grow(body, 0.9f), rgb(35, 5, 45));
    canvas.fill(body, radial({11.5f, 12.5f}, 17,
                             {{0, rgb(215, 150, 240)},
                              {0.28f, rgb(150, 60, 190)},
                              {0.7f, rgb(90, 20, 130)},
                              {1, rgb(50, 5, 75)}}));
    canvas.fill(curve({14, 8.5f}, {9.5f, 17}, {12.5f, 28.5f}, 1.1f), rgb(50, 5, 70, 0.55f));
    paint_gloss(canvas, {11, 13}, 3.2f, 1.8f, -0.8f, 0.6f);
    paint_gloss(canvas, {22.5f, 24.5f}, 1.5f, 0.8f, -0.8f, 0.18f);
}

void paint_orange(Canvas& canvas) {
    Vec c{16, 17.8f};
    Shape body = circle(c, 12);
    canvas.fill(grow(body, 0.9f), rgb(95, 35, 0));
    canvas.fill(body, radial({12, 12.5f}, 18,
                             {{0, rgb(255, 225, 140)},
                              {0.3f, rgb(255, 160, 25)},
                              {0.75f, rgb(225, 100, 0)},
                              {1, rgb(150, 55, 0)}}));
    // Pores of the peel: a fixed scatter of faint dots.
    std::uint32_t state = 12345;
    for (int i = 0; i < 26; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the quotient stays below 1 and the angle below a
        // full turn. The fixed starting state gives the same dots on every run.
        float a = float(state >> 8) / float(1u << 24) * 6.2831853f;
        state = state * 1664525u + 1013904223u;
        // The square root spreads the dots evenly over the area: a draw of 0.25 gives radius 5.25,
        // so a quarter of the draws fall in the inner quarter of the disc. The limit of 10.5 keeps
        // them inside the orange's radius of 12.
        float r = std::sqrt(float(state >> 8) / float(1u << 24)) * 10.5f;
        canvas.fill(circle(c + Vec{std::cos(a) * r, std::sin(a) * r}, 0.45f),
                    rgb(170, 70, 0, 0.35f));
    }
    paint_gloss(canvas, {11.2f, 11.8f}, 3.4f, 2.0f, -0.75f, 0.6f);
    canvas.fill(circle({16, 6.6f}, 1.6f), rgb(70, 90, 10));
    paint_leaf(canvas, {16.5f, 6.2f}, {26.5f, 2.8f}, 3.0f);
}

std::vector<Vec> bell_outline() {
    std::vector<Vec> right;
    for (int i = 0; i <= 8; ++i) {
        // The crown is a quarter of an ellipse in eight steps, from its top at (16, 4.7) to the
        // shoulder at (22.6, 11.5).
        float a = float(i) / 8.0f * 1.5707963f;
        right.push_back({16 + 6.6f * std::sin(a), 11.5f - 6.8f * std::cos(a)});
    }
    for (Vec p : std::vector<Vec>{{22.8f, 15}, {23.5f, 19}, {25, 22}, {27.8f, 24.6f}})
        right.push_back(p);
    std::vector<Vec> points = right;
    // The left side is the right side mirrored about x = 16 and walked from the rim back up, so
    // the polygon runs round once without crossing itself. The point at the top lies on the axis
    // and is skipped, as its mirror image would repeat it.
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if (it->x > 16.01f) points.push_back({32 - it->x, it->y});
    return points;
}

void paint_bell(Canvas& canvas) {
    Shape body = polygon(bell_outline());
    Shape lip = rounded_box({3.4f, 23.4f}, {28.6f, 27.2f}, 1.8f);
    // Body, lip and knob are joined before the rim is grown, which gives one rim around the whole
    // bell and no dark lines between its parts.
    Shape whole = unite(unite(body, lip), circle({16, 4.2f}, 2.0f));
    Paint gold = linear({4, 0}, {28, 0},
                        {{0, rgb(140, 80, 0)},
                         {0.22f, rgb(255, 235, 140)},
                         {0.4f, rgb(255, 205, 50)},
                         {0.75f, rgb(210, 140, 5)},
                         {1, rgb(120, 60, 0)}});
    // The clapper is painted first, so the lip covers its upper part and only the lower part hangs
    // out.
    canvas.fill(circle({16, 28}, 3.4f), rgb(60, 30, 0));
    canvas.fill(circle({16, 28}, 2.5f),
                radial({15, 27}, 3.5f, {{0, rgb(255, 230, 150)}, {1, rgb(170, 100, 0)}}));
    canvas.fill(grow(whole, 1.0f), rgb(70, 35, 0));
    canvas.fill(whole, gold);
    // The lip already has its gold as part of the whole; this second coat runs from top to bottom
    // to set it off from the body.
    canvas.fill(lip,
                linear({0, 23.4f}, {0, 27.2f}, {{0, rgb(255, 225, 110)}, {1, rgb(160, 95, 0)}}),
                0.55f);
    canvas.fill(curve({9.4f, 17.5f}, {16, 19.5f}, {22.6f, 17.5f}, 0.9f), rgb(150, 85, 0, 0.7f));
    canvas.fill(polygon({{11.5f, 8}, {13, 6.4f}, {11.8f, 15}, {10.2f, 21}, {9.6f, 20}}),
                rgb(255, 255, 235, 0.65f));
}

void paint_bar(Canvas& canvas) {
    Shape plate = rounded_box({2.4f, 8.8f}, {29.6f, 23.2f}, 2.6f);
    canvas.fill(grow(plate, 1.2f), rgb(20, 0, 0));
    canvas.fill(
        plate,
        linear({0, 8.8f}, {0, 23.2f},
               {{0, rgb(255, 252, 240)}, {0.55f, rgb(240, 228, 200)}, {1, rgb(195, 175, 135)}}));
    canvas.fill(outline(rounded_box({4.3f, 10.6f}, {27.7f, 21.4f}, 1.5f), 1.0f), rgb(200, 20, 30));
    std::string word = "BAR";
    float height = 7.0f;
    float gap = 1.7f;
    // Half of the space left over goes on each side, so the word stays centred if its height or
    // gap changes.
    float left = (32 - stroked_width(word, height, gap)) * 0.5f;
    canvas.fill(stroked_text(word, {left, 12.5f}, height, 1.75f, gap), rgb(25, 12, 12));
}

// Too small for drawn letters, the bar plate gets its word from a 3 × 5 pixel alphabet.
Canvas small_bar_picture(int size) {
    Canvas canvas(size, size);
    // At size 13 the letters take rows 4 to 8, the plate rows 3 to 9 and the red stripes rows 2
    // and 10.
    int top = (size - 5) / 2;
    Color red = rgb(200, 20, 30);
    for (int x = 0; x < size; ++x) {
        canvas.blend(x, top - 2, red);
        canvas.blend(x, top + 6, red);
        for (int y = top - 1; y <= top + 5; ++y)
            canvas.blend(x, y, mix(rgb(255, 250, 235), rgb(215, 195, 150), float(y - top) / 5));
    }
    static const char* const kLetters[3][5] = {{"##.", "#.#", "##.", "#.#", "##."},
                                               {".#.", "#.#", "###", "#.#", "#.#"},
                                               {"##.", "#.#", "##.", "#.#", "#.#"}};
    // The word is three letters of 3 columns with 1 between them, 11 in all. At size 13 it starts
    // in column 1 and ends in column 11; sizes below 11 cannot hold it.
    int left = (size - 11) / 2;
    for (int letter = 0; letter < 3; ++letter)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (kLetters[letter][row][col] == '#')
                    canvas.blend(left + letter * 4 + col, top + row, rgb(20, 10, 10));
    return canvas;
}

}  // namespace

void paint_symbol(Canvas& canvas, Symbol symbol) {
    // In the order of the Symbol enumeration.
    static void (*const kPainters[])(Canvas&) = {paint_bar, paint_bell, paint_plum, paint_orange,
                                                 paint_cherry};
    // The symbol's number is used as an index unchecked, so a new symbol needs its painter at the
    // same position in the table.
    kPainters[static_cast<int>(symbol)](canvas);
}

Canvas symbol_picture(Symbol symbol, int size) {
    // At 13 pixels the drawn word's strokes would be 1.75 × 13 / 32, about 0.7 of a pixel, too
    // thin to read.
    if (symbol == Symbol::bar && size < 20) return small_bar_picture(size);
    Canvas canvas(size, size);
    canvas.set_view({0, 0}, float(size) / 32.0f);
    paint_symbol(canvas, symbol);
    return canvas;
}

}  // namespace assets
