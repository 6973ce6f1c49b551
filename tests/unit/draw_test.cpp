// Lines, boxes, arcs, the flood fill and colour packing, on small screens.
#include "platform/draw.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <numbers>
#include <string>

#include "platform/image.hpp"
#include "screen_fixture.hpp"

namespace {

using namespace platform;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr double kPi = std::numbers::pi;

class Draw : public test_support::ScreenTest {
   protected:
    // The screen as text, one string per row: '#' for `colour`, '.' for anything else.
    static std::vector<std::string> picture(std::uint32_t colour = kWhite) {
        auto size = screen_size();
        std::vector<std::string> rows;
        for (int y = 0; y < size.height; ++y) {
            std::string row;
            for (int x = 0; x < size.width; ++x) row += screen_pixel(x, y) == colour ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(Draw, LinesIncludeBothEndsInEitherDirection) {
    make_screen(8, 4);
    draw_line(1, 0, 6, 3);
    draw_line(7, 3, 7, 0, kRed);
    EXPECT_EQ(picture(), (std::vector<std::string>{".#......",  //
                                                   "..##....", "....##..", "......#."}));
    EXPECT_EQ(picture(kRed), (std::vector<std::string>{".......#",  //
                                                       ".......#", ".......#", ".......#"}));
}

// The textbook error-term walk over every point, for lines whose end points are near.
std::vector<std::string> walked_line(int width, int height, int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
    for (int error = dx + dy;;) {
        if (x1 >= 0 && x1 < width && y1 >= 0 && y1 < height) rows[y1][x1] = '#';
        if (x1 == x2 && y1 == y2) return rows;
        int twice = 2 * error;
        if (twice >= dy) error += dy, x1 += step_x;
        if (twice <= dx) error += dx, y1 += step_y;
    }
}

// Only the part of a line on the screen is walked: it must be exactly the part of the
// whole walk that lies there, from whichever side the line comes.
TEST_F(Draw, LinesLeavingTheScreenKeepTheirOnScreenPoints) {
    const int near[] = {-23, -9, -1, 0, 3, 7, 8, 16, 41};
    for (int x1 : near)
        for (int y1 : near)
            for (int x2 : near)
                for (int y2 : near) {
                    make_screen(8, 6);
                    draw_line(x1, y1, x2, y2);
                    ASSERT_EQ(picture(), walked_line(8, 6, x1, y1, x2, y2))
                        << x1 << "," << y1 << " to " << x2 << "," << y2;
                }
}

TEST_F(Draw, LinesWithFarOffEndsKeepTheirSlope) {
    make_screen(8, 4);
    draw_line(INT_MIN, 2, INT_MAX, 2);
    draw_line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    draw_line(0, 0, INT_MAX, 1, kRed);  // one row down only halfway to its far end
    EXPECT_EQ(picture(), (std::vector<std::string>{"........",  //
                                                   ".#......", "########", "...#...."}));
    EXPECT_EQ(picture(kRed), (std::vector<std::string>{"########",  //
                                                       "........", "........", "........"}));
}

TEST_F(Draw, BoxesIncludeBothCornersAndClipToTheScreen) {
    make_screen(6, 5);
    draw_line(4, 3, 1, 1, LineShape::Box);
    draw_line(4, -3, 9, 0, kRed, LineShape::FilledBox);
    EXPECT_EQ(picture(), (std::vector<std::string>{"......",  //
                                                   ".####.", ".#..#.", ".####.", "......"}));
    EXPECT_EQ(picture(kRed)[0], "....##");
    EXPECT_EQ(picture(kRed)[1], "......");
}

TEST_F(Draw, PointsOffTheScreenAreSkipped) {
    make_screen(4, 4);
    draw_line(-3, -3, 6, 6);
    draw_circle(2, 2, 50, 0, 2 * kPi, 1);
    draw_circle(2, 2, 4294967296.0, -1e-9, 1e-9, 1);  // 2^32 to the right, not 0 pixels
    EXPECT_EQ(picture(), (std::vector<std::string>{"#...", ".#..", "..#.", "...#"}));
}

// Angles grow counterclockwise as seen on the screen, pi/2 at the top.
TEST_F(Draw, ArcsRunCounterclockwiseAndThroughZeroWhenStartIsLarger) {
    make_screen(9, 9);
    draw_circle(4, 4, 3, 0, kPi / 2, 1);  // the upper right quarter
    auto quarter = picture();
    make_screen(9, 9);
    draw_circle(4, 4, 3, 3 * kPi / 2, kPi / 2, 1);  // the right half, through 0
    auto half = picture();
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (quarter[y][x] == '#') {
                EXPECT_TRUE(x >= 4 && y <= 4) << x << "," << y;
            }
            if (half[y][x] == '#') {
                EXPECT_GE(x, 4) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(quarter[1][4], '#');  // top
    EXPECT_EQ(quarter[4][7], '#');  // right
    EXPECT_EQ(half[7][4], '#');     // bottom
}

TEST_F(Draw, AspectSquashesOneAxis) {
    make_screen(21, 21);
    draw_circle(10, 10, 8, 0, 2 * kPi, 0.5);        // below 1: 8 across, 4 down
    draw_circle(10, 10, 8, kRed, 0, 2 * kPi, 2.0);  // above 1: 4 across, 8 down
    EXPECT_EQ(screen_pixel(18, 10), kWhite);
    EXPECT_EQ(screen_pixel(10, 6), kWhite);
    EXPECT_EQ(screen_pixel(14, 10), kRed);
    EXPECT_EQ(screen_pixel(10, 2), kRed);
}

// An 8 × 8 ring with a gap: the fill leaks through an open side, not through a corner.
TEST_F(Draw, FloodFillIsFourConnectedAndStopsAtTheBorder) {
    struct Case {
        int gap_x, gap_y;
        bool leaks;
    };
    for (Case c : {Case{4, 1, true}, Case{1, 1, false}}) {
        SCOPED_TRACE(c.gap_x);
        make_screen(8, 8);
        draw_line(1, 1, 6, 6, LineShape::Box);
        draw_line(c.gap_x, c.gap_y, c.gap_x, c.gap_y, 0u);
        flood_fill(3, 3, kRed, kWhite);
        EXPECT_EQ(screen_pixel(3, 3), kRed);
        EXPECT_EQ(screen_pixel(5, 5), kRed);
        EXPECT_EQ(screen_pixel(0, 7) == kRed, c.leaks);
        EXPECT_EQ(screen_pixel(1, 3), kWhite);
    }
}

TEST_F(Draw, FloodFillFromABorderPixelPaintsNothing) {
    make_screen(8, 8);
    draw_line(0, 4, 7, 4);
    auto before = snapshot();
    flood_fill(3, 4, kRed, kWhite);
    flood_fill(-1, 2, kRed, kWhite);
    EXPECT_EQ(snapshot(), before);
    flood_fill(3, 2);  // no colours: white fill, white border, so only the upper half
    EXPECT_EQ(picture()[0], "########");
    EXPECT_EQ(picture()[5], "........");
}

TEST_F(Draw, FloodFillCoversALargeOpenScreenWithoutRecursion) {
    make_screen(1600, 900);
    flood_fill(800, 450, kRed, kWhite);
    EXPECT_EQ(screen_pixel(0, 0), kRed);
    EXPECT_EQ(screen_pixel(1599, 899), kRed);
}

// The cabinet's logo backdrop: two half arcs 2 pixels apart, then a fill from inside.
TEST_F(Draw, CabinetOvalIsClosedAndItsFillStaysInside) {
    make_screen(300, 400);
    draw_circle(150, 18, 100, 1.57079632679945, 4.71238898039835, 0.2);
    draw_circle(148, 18, 100, 4.71238898039835, 1.57079632679945, 0.2);
    flood_fill(150, 18);
    auto rows = picture();
    for (int y = 0; y <= 38; ++y) {
        auto first = rows[y].find('#'), last = rows[y].rfind('#');
        ASSERT_NE(first, std::string::npos) << "row " << y;
        EXPECT_EQ(rows[y].find('.', first), last + 1) << "row " << y << " has a hole";
        EXPECT_GE(first, 50u) << "row " << y;
        EXPECT_LE(last, 248u) << "row " << y;
    }
    for (int y = 39; y < 400; ++y) EXPECT_EQ(rows[y].find('#'), std::string::npos) << "row " << y;
    EXPECT_EQ(rows[18].find('#'), 50u);
    EXPECT_EQ(rows[18].rfind('#'), 248u);
    EXPECT_EQ(rows[38][149], '#');
    EXPECT_EQ(rows[0][149], '#');  // the top is closed by the screen's edge
}

TEST(PackRgb32, ClampsEachComponentAndIsOpaque) {
    struct Case {
        int r, g, b;
        std::uint32_t packed;
    };
    for (Case c : {Case{40, 19, 158, 0xFF28139E}, Case{-1, 256, 255, 0xFF00FFFF},
                   Case{1000, 0, -1000, 0xFFFF0000}, Case{0, 0, 0, 0xFF000000}})
        EXPECT_EQ(pack_rgb32(c.r, c.g, c.b), c.packed) << c.r << "," << c.g << "," << c.b;
}

}  // namespace
