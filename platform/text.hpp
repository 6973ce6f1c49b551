// text.hpp -- text on the screen, and the text helpers.
//
// The screen's text is laid out in 8 × 16 cells from the built-in font: rows and columns
// counted from 1 (37 columns × 25 rows on a 300 × 400 screen). Each character paints its
// whole cell, glyph pixels in the foreground colour, the rest in the background colour.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace platform {

// Puts the text cursor at a row and column; outside the screen's cells raises error 5.
void locate_cursor(int row, int column,
                   std::source_location where = std::source_location::current());

// Prints at the cursor. A text that does not fit on the rest of the row first moves to the
// start of the next row, unless the cursor already stands at a row's start; a full row
// goes on at the start of the next.
void print_text(const std::string& text);

// Ends the line: cursor to column 1 of the next row; from the last text row but one
// (row 24 on the game screen) rows 1 to 24 scroll up and row 24 is cleared.
void end_text_line();

// Fills the screen with the background colour and puts the cursor at row 1, column 1.
void clear_screen();

// Where the cursor stands (for tests).
struct CursorPosition {
    int row = 1;
    int column = 1;
};
CursorPosition text_cursor();

// The 8 × 16 glyph of a byte: 16 rows, bit 7 of each row is the leftmost pixel.
const std::uint8_t* font_glyph(unsigned char code);

// Text helpers. Texts are byte strings.
bool text_equal(const std::string& a, const std::string& b);  // length and bytes agree
std::string left_text(const std::string& text, int count);    // the first n bytes
std::string upper_case(const std::string& text);              // a..z only
std::string char_text(int code);                              // one byte of that code
std::string short_to_text(std::int16_t value);                // " 7", " 0", "-7"
std::string trim_leading(const std::string& text);            // leading spaces removed
std::string trim_trailing(const std::string& text);           // trailing spaces removed

}  // namespace platform
