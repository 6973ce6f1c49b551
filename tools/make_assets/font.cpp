// font.cpp -- glyph outlines for the stroked font and rows for the bitmap font.
#include "font.hpp"

#include <map>
#include <vector>

namespace assets {
namespace {

using Stroke = std::vector<Vec>;

// Each stroked glyph is a few polylines on a 4 × 6 grid, y growing downwards.
const std::map<char, std::vector<Stroke>>& stroked_glyphs() {
    // The last point repeats the first because a polyline only joins neighbouring points and would
    // otherwise leave the ring open. '0' and 'O' both copy this outline, so a change here alters
    // both.
    static const Stroke ring{{1.2f, 0},    {2.8f, 0},    {3.7f, 0.6f}, {4, 1.6f},    {4, 4.4f},
                             {3.7f, 5.4f}, {2.8f, 6},    {1.2f, 6},    {0.3f, 5.4f}, {0, 4.4f},
                             {0, 1.6f},    {0.3f, 0.6f}, {1.2f, 0}};
    // Built once, on the first call. Each entry is a list of separate pen strokes, so 'T' lifts
    // the pen between its bar and its stem. Points stay within 0..4 across and 0..6 down, which
    // the fixed advance in stroked_text relies on to keep neighbours apart.
    static const std::map<char, std::vector<Stroke>> glyphs{
        {'0', {ring}},
        {'1', {{{0.8f, 1.3f}, {2.2f, 0}, {2.2f, 6}}, {{0.8f, 6}, {3.6f, 6}}}},
        {'2', {{{0.2f, 1.2f}, {1, 0.1f}, {3, 0.1f}, {3.9f, 1}, {3.9f, 2.1f}, {0, 6}, {4, 6}}}},
        {'3',
         {{{0.3f, 0},
           {3.8f, 0},
           {1.8f, 2.5f},
           {2.8f, 2.5f},
           {3.9f, 3.4f},
           {3.9f, 5},
           {3, 6},
           {1, 6},
           {0.1f, 5.2f}}}},
        {'4', {{{3, 6}, {3, 0}, {0, 4.2f}, {4, 4.2f}}}},
        {'5',
         {{{3.8f, 0},
           {0.4f, 0},
           {0.2f, 2.6f},
           {2.8f, 2.4f},
           {3.9f, 3.4f},
           {3.9f, 5},
           {3, 6},
           {1, 6},
           {0.1f, 5.2f}}}},
        {'6',
         {{{3.4f, 0.1f},
           {2, 0.2f},
           {0.4f, 2},
           {0, 3.8f},
           {0.2f, 5.2f},
           {1.2f, 6},
           {2.8f, 6},
           {3.8f, 5.2f},
           {3.9f, 4},
           {3, 3.1f},
           {1.2f, 3.1f},
           {0.1f, 3.9f}}}},
        {'7', {{{0, 0}, {4, 0}, {1.6f, 6}}}},
        {'8',
         {{{1.2f, 0},
           {2.8f, 0},
           {3.6f, 0.7f},
           {3.6f, 2.2f},
           {2.8f, 2.9f},
           {1.2f, 2.9f},
           {0.4f, 2.2f},
           {0.4f, 0.7f},
           {1.2f, 0}},
          {{1.2f, 2.9f},
           {2.8f, 2.9f},
           {3.9f, 3.8f},
           {3.9f, 5.2f},
           {2.9f, 6},
           {1.1f, 6},
           {0.1f, 5.2f},
           {0.1f, 3.8f},
           {1.2f, 2.9f}}}},
        {'9',
         {{{3.9f, 2.1f},
           {2.8f, 2.9f},
           {1.2f, 2.9f},
           {0.1f, 2},
           {0.2f, 0.8f},
           {1.2f, 0},
           {2.8f, 0},
           {3.8f, 0.8f},
           {4, 2.2f},
           {3.6f, 4},
           {2, 5.8f},
           {0.6f, 5.9f}}}},
        {'A', {{{0, 6}, {2, 0}, {4, 6}}, {{0.7f, 4}, {3.3f, 4}}}},
        {'B',
         {{{0, 0}, {0, 6}, {3, 6}, {4, 5.1f}, {4, 3.9f}, {3, 3}, {0, 3}},
          {{0, 0}, {2.8f, 0}, {3.7f, 0.8f}, {3.7f, 2.2f}, {2.8f, 3}}}},
        {'N', {{{0, 6}, {0, 0}, {4, 6}, {4, 0}}}},
        {'O', {ring}},
        {'R', {{{0, 6}, {0, 0}, {3, 0}, {4, 0.9f}, {4, 2.1f}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
        {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
        {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
    };
    // The map is static, so the reference and the iterators taken from it stay valid between
    // calls.
    return glyphs;
}

// Bitmap glyphs: seven rows of five columns, '#' for a lit pixel.
const std::map<char, std::vector<const char*>>& bitmap_glyphs() {
    // bitmap_text reads these rows by fixed index without checking their size, so a new glyph
    // needs exactly seven strings of at least five characters. The space is all dots and draws
    // nothing, just as a character with no entry does.
    static const std::map<char, std::vector<const char*>> glyphs{
        {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
        {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
        {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    };
    return glyphs;
}

}  // namespace

// Measures the text from its character count alone, so unknown characters count too, as they do in
// stroked_text. Two characters at height 60 and gap 5 give 2 * 40 + 5 = 85.
float stroked_width(const std::string& text, float height, float gap) {
    // Without this return, size() - 1 would wrap round to a huge unsigned number for empty text.
    if (text.empty()) return 0;
    // The grid is 4 wide and 6 high. This must agree with the 4 * unit advance in stroked_text, or
    // measured and drawn widths drift apart.
    float glyph = height * 4.0f / 6.0f;
    return float(text.size()) * glyph + float(text.size() - 1) * gap;
}

// Turns each pen stroke into a polyline shape and returns their union. The points are centre
// lines, so ink reaches half of `stroke` beyond the box given by top_left and height.
Shape stroked_text(const std::string& text, Vec top_left, float height, float stroke, float gap) {
    // One grid step in design units: a height of 12 gives steps of 2 and glyphs 8 wide.
    float unit = height / 6.0f;
    std::vector<Shape> parts;
    float x = top_left.x;
    for (char c : text) {
        auto found = stroked_glyphs().find(c);
        // A character without an outline, such as a space or a lower-case letter, adds no part but
        // still takes up its width below.
        if (found != stroked_glyphs().end()) {
            for (const Stroke& s : found->second) {
                Stroke placed;
                for (Vec p : s) placed.push_back({x + p.x * unit, top_left.y + p.y * unit});
                parts.push_back(polyline(placed, stroke));
            }
        }
        x += 4 * unit + gap;
    }
    // The parts are captured by copy because the returned shape outlives this call. The smallest
    // distance wins, so overlapping strokes merge and a translucent paint does not darken where
    // they cross.
    return [parts](Vec p) {
        // Text with no drawable character leaves this huge distance in place, which puts every
        // point far outside the shape.
        float d = 1e9f;
        for (const Shape& s : parts) d = std::min(d, s(p));
        return d;
    };
}

// Each glyph takes 5 columns and a gap, and the -1 drops the gap after the last one. Three
// characters at scale 2 give (3 * 6 - 1) * 2 = 34 pixels.
int bitmap_width(const std::string& text, int scale) {
    // The formula would give -scale for empty text.
    if (text.empty()) return 0;
    return (int(text.size()) * 6 - 1) * scale;
}

// Writes through Canvas::blend, so x and y are canvas pixels: the view and the clip rectangle have
// no effect, and pixels beyond the canvas edge are dropped.
void bitmap_text(Canvas& canvas, const std::string& text, int x, int y, Color colour, int scale) {
    for (char c : text) {
        auto found = bitmap_glyphs().find(c);
        if (found != bitmap_glyphs().end()) {
            // Each lit cell becomes a scale by scale square. At scale 2, column 3 covers x + 6 and
            // x + 7. The squares never overlap, so a translucent colour is applied once per pixel.
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (found->second[std::size_t(row)][col] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                canvas.blend(x + col * scale + sx, y + row * scale + sy, colour);
        }
        x += 6 * scale;
    }
}

}  // namespace assets
