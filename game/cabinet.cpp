// cabinet.cpp -- the cabinet art around the reels, and the wallet panel.
//
// The cabinet is drawn once at start-up; afterwards only the wallet panel is repainted,
// whenever the wallet changes. The order of drawing matters where things overlap.
#include <cstdint>
#include <string>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

using namespace platform;

namespace {

constexpr double kTopAngle = 1.57079632679945;
constexpr double kBottomAngle = 4.71238898039835;

// A white oval behind the logo: two half ellipses whose centres stand 2 pixels apart, so
// they overlap at the bottom and close the outline (the screen's top edge closes the rest),
// then filled from inside.
void draw_logo_backdrop() {
    draw_circle(150, 18, 100, kTopAngle, kBottomAngle, 0.2);
    draw_circle(148, 18, 100, kBottomAngle, kTopAngle, 0.2);
    flood_fill(150, 18);
}

// Red 40, green 19 and a blue that rises by one per row, from 0 on row 241 to 158 on row 399.
void draw_gradient_panel() {
    for (int y = 241; y <= 399; ++y) {
        draw_line(50, y, 249, y, pack_rgb32(40, 19, y - 241), LineShape::FilledBox);
    }
}

// The borders hug each 32-pixel window on its first outside column.
void draw_reel_borders() {
    const int x = game.reel_origin_x;
    const int top = game.reel_origin_y;
    const int bottom = game.reel_origin_y + 63;
    for (int border : {x - 1, x + 32, x + 39, x + 72, x + 79, x + 112}) {
        draw_line(border, top, border, bottom);
    }
}

// The wallet's digits, "-" in front when negative, zero-padded to three characters (the
// zeros go in front of the sign too: -5 shows 0-5).
std::string padded_wallet_text() {
    std::string text = trim_leading(trim_trailing(short_to_text(game.wallet)));
    while (text.size() < 3) text = "0" + text;
    return text;
}

}  // namespace

// The bet buttons' Off pictures, also drawn at every pass of the main loop over a lit one.
void draw_unlit_buttons() {
    draw_image(game.button1_off_picture, 50, 181);
    draw_image(game.button2_off_picture, 117, 181);
    draw_image(game.button3_off_picture, 184, 181);
}

void draw_cabinet() {
    draw_logo_backdrop();
    draw_image(game.logo_picture, 118, 2);
    draw_image(game.score_table_picture, 50, 40);
    draw_unlit_buttons();
    draw_image(game.plank_picture, 0, 0);
    draw_image(game.plank_picture, 250, 0);
    draw_gradient_panel();
    show_wallet();
    game.reel_origin_x = 94;
    game.reel_origin_y = 260;
    draw_reel_borders();
}

// An empty wallet also ends a repeating bet.
void show_wallet() {
    if (game.wallet == 0) game.repeat_bet = "off";
    draw_line(50, 345, 250, 374, LineShape::FilledBox);  // wipes a longer old text too
    game.wallet_text = padded_wallet_text();
    locate_cursor(23, 14);
    print_text(" WALLET:");
    print_text(game.wallet_text);
    print_text(" ");
    end_text_line();
}
