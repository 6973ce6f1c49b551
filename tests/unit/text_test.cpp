// Text cells, the wrap rule, scrolling, and the text helpers.
#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/draw.hpp"
#include "platform/image.hpp"
#include "screen_fixture.hpp"

namespace {

using namespace platform;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
// Differs from both text colours, so any pixel that text overwrites shows up.
constexpr std::uint32_t kPanel = 0xFF123456;

class Text : public test_support::ScreenTest {
   protected:
    // Reads one cell back: the printable character whose glyph it shows in white on black,
    // '_' for a cell nothing was printed in (pixels still 0), '?' for anything else.
    static char cell(int row, int column) {
        // Cells count from 1 and pixels from 0: row 23, column 14 starts at x 104, y 352.
        int left = 8 * (column - 1), top = 16 * (row - 1);
        // One pixel is enough, because printing also paints the background, and opaque black is
        // not 0. This is what tells a printed space from an untouched cell.
        if (screen_pixel(left, top) == 0) return '_';
        for (int code = 32; code < 127; ++code) {
            const std::uint8_t* glyph = font_glyph(static_cast<unsigned char>(code));
            bool same = true;
            // Each glyph byte is one row of 8 pixels with the highest bit leftmost. Both loops
            // stop at the first pixel that differs.
            for (int y = 0; y < 16 && same; ++y)
                for (int x = 0; x < 8 && same; ++x)
                    same = screen_pixel(left + x, top + y) ==
                           ((glyph[y] & (0x80 >> x)) ? kWhite : kBlack);
            if (same) return static_cast<char>(code);
        }
        return '?';
    }
    static std::string cells(int row, int column, int count) {
        std::string text;
        for (int c = column; c < column + count; ++c) text += cell(row, c);
        return text;
    }
    static void expect_cursor(int row, int column) {
        EXPECT_EQ(text_cursor().row, row);
        EXPECT_EQ(text_cursor().column, column);
    }
};

TEST_F(Text, FontHasDistinctPrintableGlyphsAndABlankSpace) {
    // A glyph is 16 bytes, one per pixel row. cell() relies on the blank space to read a cleared
    // cell as ' '.
    const std::uint8_t* space = font_glyph(' ');
    EXPECT_TRUE(std::all_of(space, space + 16, [](std::uint8_t row) { return row == 0; }));
    EXPECT_NE(std::memcmp(font_glyph('A'), font_glyph('B'), 16), 0);
    const std::uint8_t* a = font_glyph('A');
    EXPECT_TRUE(std::any_of(a, a + 16, [](std::uint8_t row) { return row != 0; }));
}

TEST_F(Text, FirstRunNoticeWrapsAcrossRowsTwoAndThree) {
    // 300 × 400 pixels hold 37 whole columns and 25 rows; the last 4 pixels of the width belong to
    // no cell.
    make_screen(300, 400);
    print_text("Log.txt not present");
    end_text_line();
    print_text("Press key or button to create Log.txt and play");
    end_text_line();
    EXPECT_EQ(cells(1, 1, 20), "Log.txt not present_");
    EXPECT_EQ(cells(2, 1, 37), "Press key or button to create Log.txt");
    // The first 37 of the 46 characters fill row 2 exactly. The break falls at the cell and not at
    // a word, so the space is kept at the start of row 3.
    EXPECT_EQ(cells(3, 1, 10), " and play_");
    EXPECT_EQ(cell(4, 1), '_');
    expect_cursor(4, 1);
}

// The wallet text on its white panel: exactly the cells from x 104, rows 352 to 367.
TEST_F(Text, WalletTextsLandInTheirStrip) {
    make_screen(300, 400);
    for (std::string digits :
         {"000", "007", "042", "100", "1234", "32767", "0-5", "-42", "-32768"}) {
        SCOPED_TRACE(digits);
        // Repainting the panel on each pass wipes the previous digits, so a longer text cannot
        // hide a fault in a shorter one.
        draw_line(50, 345, 250, 374, kPanel, LineShape::FilledBox);
        locate_cursor(23, 14);
        print_text(" WALLET:");
        print_text(digits);
        print_text(" ");
        end_text_line();
        // 8 cells for " WALLET:", one for the closing space, and the digits. "-32768" gives 15
        // cells, x 104 to 223, still inside the panel that ends at 250.
        const int n = 9 + static_cast<int>(digits.size());
        EXPECT_EQ(cells(23, 14, n), " WALLET:" + digits + " ");
        for (int y = 345; y <= 374; ++y) {
            for (int x = 50; x <= 250; ++x) {
                bool in_strip = x >= 104 && x <= 104 + 8 * n - 1 && y >= 352 && y <= 367;
                if (!in_strip) {
                    // ASSERT stops at the first wrong pixel instead of reporting thousands.
                    ASSERT_EQ(screen_pixel(x, y), kPanel) << x << "," << y;
                }
            }
        }
        expect_cursor(24, 1);
    }
}

// A 10 × 4 cell screen: the wrap rule and where the cursor ends.
TEST_F(Text, TextThatDoesNotFitTheRestOfTheRowStartsTheNextOne) {
    struct Case {
        int column;
        std::string text;
        int end_row, end_column;
        std::string row1, row2;
    };
    // From column 5 six cells are left. Six letters fill them and leave the cursor at column 11,
    // past the edge; seven move down whole. Twelve letters at column 1 exceed even a full row, so
    // they split into 10 and 2.
    for (const Case& c : {
             Case{5, "abcdef", 1, 11, "____abcdef", "__________"},       // just fits
             Case{5, "abcdefg", 2, 8, "__________", "abcdefg___"},       // moves down whole
             Case{1, "abcdefghijkl", 2, 3, "abcdefghij", "kl________"},  // row start: wraps
             Case{5, "", 1, 5, "__________", "__________"},
         }) {
        SCOPED_TRACE(c.text);
        // A new screen for each case, so that unprinted cells read as '_' again.
        make_screen(80, 64);
        locate_cursor(1, c.column);
        print_text(c.text);
        EXPECT_EQ(cells(1, 1, 10), c.row1);
        EXPECT_EQ(cells(2, 1, 10), c.row2);
        expect_cursor(c.end_row, c.end_column);
    }
}

TEST_F(Text, AFullRowEndsOnlyOnceAndTheNextTextWraps) {
    make_screen(80, 64);
    print_text("0123456789");
    expect_cursor(1, 11);
    // The full row left the cursor waiting at column 11; only this next text takes it down to row
    // 2.
    print_text("x");
    EXPECT_EQ(cells(2, 1, 2), "x_");
    locate_cursor(2, 1);
    print_text("0123456789");
    end_text_line();
    expect_cursor(3, 1);  // one row down, no empty row
}

// On 4 rows the text area is rows 1 to 3: ending row 3 scrolls it; row 4 stays.
TEST_F(Text, EndingTheLastTextRowScrollsTheRowsAbove) {
    make_screen(80, 64);
    for (int row = 1; row <= 4; ++row) {
        locate_cursor(row, 1);
        print_text(std::string(1, static_cast<char>('0' + row)));
    }
    // Ending a line scrolls because of the row, whatever the column.
    locate_cursor(3, 5);
    end_text_line();
    EXPECT_EQ(cells(1, 1, 2), "2_");
    // Scrolling copies pixels as they are, so the untouched second cell still reads '_', while the
    // freed row below is filled and reads as spaces.
    EXPECT_EQ(cells(2, 1, 2), "3_");
    EXPECT_EQ(cells(3, 1, 2), "  ");  // cleared to the background colour
    EXPECT_EQ(cells(4, 1, 2), "4_");
    expect_cursor(3, 1);
    // Ten letters fill row 3, then the wrap moves them up to row 2 and puts "k" on the cleared
    // row.
    print_text("abcdefghijk");  // a wrap on the last text row scrolls too
    EXPECT_EQ(cells(2, 1, 10), "abcdefghij");
    EXPECT_EQ(cells(3, 1, 2), "k ");
}

TEST_F(Text, LocateOutsideTheCellsIsAnIllegalCall) {
    make_screen(300, 400);
    locate_cursor(25, 37);
    EXPECT_TRUE(raised().empty());
    expect_cursor(25, 37);
    // One step outside each of the four edges of the 25 × 37 cells.
    for (auto [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 38}}) {
        locate_cursor(row, column);
        EXPECT_EQ(raised(), std::vector<int>{kIllegalFunctionCall}) << row << "," << column;
    }
    // A refused call leaves the cursor where the last legal one put it.
    expect_cursor(25, 37);
}

TEST_F(Text, ClearScreenFillsWithTheBackgroundAndHomesTheCursor) {
    // 2 × 2 cells. The cursor goes to the last one first, so that its return to 1, 1 shows.
    make_screen(16, 32);
    locate_cursor(2, 2);
    clear_screen();
    expect_cursor(1, 1);
    // Compares every pixel, so the bottom row, which scrolling leaves alone, must be cleared here
    // too.
    EXPECT_EQ(snapshot(), std::vector<std::uint32_t>(16 * 32, kBlack));
}

TEST(TextHelpers, BehaveAsTheGameExpects) {
    // Numbers from 0 up carry a space where a negative one has its minus sign.
    EXPECT_EQ(short_to_text(7), " 7");
    EXPECT_EQ(short_to_text(0), " 0");
    EXPECT_EQ(short_to_text(-7), "-7");
    EXPECT_EQ(short_to_text(32767), " 32767");
    EXPECT_EQ(short_to_text(-32768), "-32768");
    EXPECT_EQ(trim_leading("  a b  "), "a b  ");
    EXPECT_EQ(trim_trailing("  a b  "), "  a b");
    EXPECT_EQ(trim_trailing("   "), "");
    EXPECT_EQ(trim_leading("\ta"), "\ta");  // spaces only
    // '{' and '`' are the direct neighbours of 'z' and 'a' in ASCII, which checks both ends of the
    // letter range; the byte above 127 stays as it is.
    EXPECT_EQ(upper_case("az{`\xe9"
                         "Q"),
              "AZ{`\xe9"
              "Q");
    // The count is limited at both ends: more than the length gives the whole text, a negative one
    // gives none.
    EXPECT_EQ(left_text("abc", 2), "ab");
    EXPECT_EQ(left_text("abc", 9), "abc");
    EXPECT_EQ(left_text("abc", -1), "");
    EXPECT_EQ(char_text(27), "\x1b");
    EXPECT_EQ(char_text(0), std::string(1, '\0'));
    EXPECT_TRUE(text_equal("on", "on"));
    EXPECT_FALSE(text_equal("on", "on1"));
    // The explicit length 3 keeps the zero byte in the strings. A comparison that stopped there
    // would see "a" twice and call them equal.
    EXPECT_FALSE(text_equal(std::string("a\0b", 3), std::string("a\0c", 3)));
}

}  // namespace
