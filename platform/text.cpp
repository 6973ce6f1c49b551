// text.cpp -- text in 8 × 16 cells on the screen, and the text helpers.
//
// The cursor belongs to each image, so every surface keeps its own text position. Rows 1 to
// rows − 1 form the scrolling text area (1 to 24 on a 400-pixel-high screen); the last row is
// reached only by placing the cursor there, and ending a line there scrolls like the row above.
#include "text.hpp"

#include <algorithm>
#include <cstring>

#include "errors.hpp"
#include "events.hpp"
#include "surface.hpp"

namespace platform {

// The glyph table, converted from unifont at build time.
extern const std::uint8_t kFontGlyphs[256][16];

namespace {

using detail::Surface;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

int text_columns(const Surface& s) { return std::max(1, s.width / kCellWidth); }
int text_rows(const Surface& s) { return std::max(1, s.height / kCellHeight); }
int last_scrolling_row(const Surface& s) { return std::max(1, text_rows(s) - 1); }

void fill_pixel_rows(Surface& s, int first, int end, std::uint32_t colour) {
    first = std::max(first, 0);
    end = std::min(end, s.height);
    if (first < end) std::fill(s.row(first), s.row(end), colour);
}

// Text rows 2 .. last move up one row; the last one is cleared to the background colour.
void scroll_text_area(Surface& s, int last) {
    int end = std::min(last * kCellHeight, s.height);
    if (end > kCellHeight)
        std::memmove(s.row(0), s.row(kCellHeight),
                     static_cast<std::size_t>(end - kCellHeight) * s.width * sizeof(std::uint32_t));
    fill_pixel_rows(s, (last - 1) * kCellHeight, end, s.background);
}

void new_line(Surface& s) {
    int last = last_scrolling_row(s);
    if (s.cursor_row >= last) {
        scroll_text_area(s, last);
        s.cursor_row = last;
    } else {
        ++s.cursor_row;
    }
    s.cursor_column = 1;
}

void paint_cell(Surface& s, int row, int column, unsigned char code) {
    const std::uint8_t* glyph = kFontGlyphs[code];
    int left = (column - 1) * kCellWidth, top = (row - 1) * kCellHeight;
    for (int y = 0; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            detail::plot(s, left + x, top + y,
                         (glyph[y] & (0x80 >> x)) != 0 ? s.foreground : s.background);
}

// The cursor may stand one past the last column after a full row; the next character then
// goes to the start of the next row.
void print_at_cursor(Surface& s, const std::string& text) {
    if (text.empty()) return;
    int columns = text_columns(s);
    bool fits = s.cursor_column - 1 + static_cast<long long>(text.size()) <= columns;
    if (s.cursor_column > 1 && !fits) new_line(s);
    for (char ch : text) {
        if (s.cursor_column > columns) new_line(s);
        paint_cell(s, s.cursor_row, s.cursor_column, static_cast<unsigned char>(ch));
        ++s.cursor_column;
    }
}

}  // namespace

void locate_cursor(int row, int column, std::source_location where) {
    bool placed = false;
    {
        detail::ScreenAccess access;
        if (Surface* s = access.surface()) {
            placed = row >= 1 && row <= text_rows(*s) && column >= 1 && column <= text_columns(*s);
            if (placed) {
                s->cursor_row = row;
                s->cursor_column = column;
            }
        }
    }
    if (!placed) raise_error(kIllegalFunctionCall, where);
    statement_boundary();
}

void print_text(const std::string& text) {
    detail::draw_on_screen([&](Surface& s) { print_at_cursor(s, text); });
}

void end_text_line() {
    detail::draw_on_screen([](Surface& s) { new_line(s); });
}

void clear_screen() {
    detail::draw_on_screen([](Surface& s) {
        std::fill(s.pixels.begin(), s.pixels.end(), s.background);
        s.cursor_row = 1;
        s.cursor_column = 1;
    });
}

CursorPosition text_cursor() {
    detail::ScreenAccess access;
    if (const Surface* s = access.surface()) return {s->cursor_row, s->cursor_column};
    return {};
}

const std::uint8_t* font_glyph(unsigned char code) { return kFontGlyphs[code]; }

bool text_equal(const std::string& a, const std::string& b) {
    bool equal = a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
    statement_boundary();
    return equal;
}

std::string left_text(const std::string& text, int count) {
    std::string left = text.substr(0, static_cast<std::size_t>(std::max(count, 0)));
    statement_boundary();
    return left;
}

std::string upper_case(const std::string& text) {
    std::string upper = text;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    statement_boundary();
    return upper;
}

std::string char_text(int code) {
    std::string one(1, static_cast<char>(code & 0xFF));
    statement_boundary();
    return one;
}

std::string short_to_text(std::int16_t value) {
    std::string digits = std::to_string(value);
    if (value >= 0) digits.insert(digits.begin(), ' ');
    statement_boundary();
    return digits;
}

std::string trim_leading(const std::string& text) {
    std::string trimmed = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    statement_boundary();
    return trimmed;
}

std::string trim_trailing(const std::string& text) {
    auto last = text.find_last_not_of(' ');
    std::string trimmed = last == std::string::npos ? std::string() : text.substr(0, last + 1);
    statement_boundary();
    return trimmed;
}

}  // namespace platform
