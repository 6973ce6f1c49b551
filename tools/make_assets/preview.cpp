// preview.cpp -- the cabinet composed from the written pictures, laid out as the game
// draws it, so the pictures can be judged together before the game runs.
#include <stb_image.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "art.hpp"

namespace assets {
namespace {

// An unreadable file yields one transparent pixel, so the preview is still composed, with that
// picture left out.
Canvas load_png(const std::string& path) {
    int w = 0;
    int h = 0;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which the stride of 4 below relies on.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        std::fprintf(stderr, "make-assets: cannot read %s\n", path.c_str());
        return Canvas(1, 1);
    }
    Canvas canvas(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = data + (y * w + x) * 4;
            // Blending on the fresh, transparent canvas also converts the file's straight alpha to
            // premultiplied storage.
            canvas.blend(x, y, rgb(p[0], p[1], p[2], float(p[3]) / 255.0f));
        }
    stbi_image_free(data);
    return canvas;
}

// 8 × 16 glyphs from unifont's .hex file, as the game's own text uses.
std::map<char, std::string> unifont_glyphs(const std::string& text) {
    std::map<char, std::string> glyphs;
    std::ifstream hex("/usr/share/unifont/unifont.hex");
    std::string line;
    while (std::getline(hex, line)) {
        std::size_t colon = line.find(':');
        // 16 rows of two hex digits make 32; lines of another length, such as double-width glyphs,
        // are skipped.
        if (colon == std::string::npos || line.size() - colon - 1 != 32) continue;
        unsigned code = unsigned(std::stoul(line.substr(0, colon), nullptr, 16));
        if (code < 128 && text.find(char(code)) != std::string::npos)
            glyphs[char(code)] = line.substr(colon + 1);
    }
    return glyphs;
}

void print_cells(Canvas& screen, const std::string& text, int x, int y) {
    std::map<char, std::string> glyphs = unifont_glyphs(text);
    for (char c : text) {
        // Indexing adds an empty string for a missing glyph, which is then drawn as a solid black
        // cell.
        const std::string& bits = glyphs[c];
        for (int row = 0; row < 16; ++row) {
            unsigned byte =
                bits.empty()
                    ? 0
                    : unsigned(std::stoul(bits.substr(std::size_t(row) * 2, 2), nullptr, 16));
            // The highest bit is the leftmost pixel. Unlit pixels are painted black, so each cell
            // covers what lies beneath.
            for (int col = 0; col < 8; ++col)
                screen.blend(x + col, y + row,
                             (byte & (0x80u >> col)) ? rgb(255, 255, 255) : rgb(0, 0, 0));
        }
        x += 8;
    }
}

// Both corners are included, unlike the upper limits of set_clip.
void fill_box(Canvas& screen, int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) screen.blend(x, y, c);
}

// The white oval behind the logo: two half ellipses around centres 150 and 148.
void paint_logo_backdrop(Canvas& screen) {
    for (int y = 0; y <= 38; ++y)
        for (int x = 50; x <= 248; ++x) {
            // The offset centres put x = 50 and x = 248 exactly one radius of 100 away.
            float dx = float(x - (x <= 149 ? 150 : 148)) / 100.0f;
            float dy = float(y - 18) / 20.0f;
            if (dx * dx + dy * dy <= 1.0f) screen.blend(x, y, rgb(255, 255, 255));
        }
}

// A reel window at rest: the lower half of one symbol, a whole one, the upper half of
// the next, over black.
void paint_reel(Canvas& screen, const std::string& dir, int x, const char* const symbols[3]) {
    Canvas window(32, 64);
    window.clear(rgb(0, 0, 0));
    // Tops at -16, 16 and 48 show half, whole and half of 32-pixel symbols.
    for (int i = 0; i < 3; ++i)
        window.draw(load_png(dir + "/" + symbols[i] + ".png"), 0, -16 + 32 * i);
    screen.draw(window, x, 260);
}

}  // namespace

// Reads the pictures back from `dir`, so they must be written first. Later layers cover earlier
// ones, so the order matters.
Canvas cabinet_preview(const std::string& dir) {
    Canvas screen(300, 400);
    screen.clear(rgb(0, 0, 0));
    paint_logo_backdrop(screen);
    screen.draw(load_png(dir + "/Vantor.png"), 118, 2);
    screen.draw(load_png(dir + "/ScoreTable.png"), 50, 40);
    screen.draw(load_png(dir + "/Button1Off.png"), 50, 181);
    screen.draw(load_png(dir + "/Button2On.png"), 117, 181);
    screen.draw(load_png(dir + "/Button3Off.png"), 184, 181);
    Canvas plank = load_png(dir + "/Plank.png");
    screen.draw(plank, 0, 0);
    screen.draw(plank, 250, 0);
    // One row at a time, blue rises from 0 at the top to 158 at y = 399.
    for (int y = 241; y <= 399; ++y) fill_box(screen, 50, y, 249, y, rgb(40, 19, y - 241));
    fill_box(screen, 50, 345, 250, 374, rgb(255, 255, 255));
    print_cells(screen, " WALLET: 100 ", 104, 352);
    const char* const reels[3][3] = {
        {"plum", "bell", "orange"}, {"cherry", "bell", "bar"}, {"orange", "bell", "plum"}};
    for (int r = 0; r < 3; ++r) paint_reel(screen, dir, 94 + 40 * r, reels[r]);
    // White lines one pixel outside each reel: the first window covers x 94 to 125, so its lines
    // stand at 93 and 126.
    for (int x : {93, 126, 133, 166, 173, 206})
        fill_box(screen, x, 260, x, 323, rgb(255, 255, 255));
    return screen;
}

}  // namespace assets
