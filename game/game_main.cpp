// game_main.cpp -- start-up: settings, frame banks, pictures, strips, log, cabinet, reels.
#include "game/game.hpp"
#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

using namespace platform;

GameState game;

namespace {

void set_play_settings() {
    game.speed_factor = 1;
    game.frames_per_second = 40 * game.speed_factor;
    game.repeat_bet = "off";
    game.bet_rotation = "off";
    game.stop_clicks = "on";
}

// Sized before anything is drawn; memory that cannot be had ends the game with
// "Out of memory".
void dimension_frame_banks() {
    for (int reel = 1; reel <= 3; ++reel) game.reel_frame_bank(reel).dimension(0, 220000);
}

}  // namespace

// The fourteen pictures, in this order; a file that cannot be loaded leaves -1, which is
// reported at each drawing of it.
void load_pictures() {
    game.bar_picture = load_image_file("bar.png");
    game.bell_picture = load_image_file("bell.png");
    game.plum_picture = load_image_file("plum.png");
    game.orange_picture = load_image_file("orange.png");
    game.cherry_picture = load_image_file("cherry.png");
    game.logo_picture = load_image_file("Vantor.png");
    game.plank_picture = load_image_file("Plank.png");
    game.score_table_picture = load_image_file("ScoreTable.png");
    game.button1_off_picture = load_image_file("Button1Off.png");
    game.button1_on_picture = load_image_file("Button1On.png");
    game.button2_off_picture = load_image_file("Button2Off.png");
    game.button2_on_picture = load_image_file("Button2On.png");
    game.button3_off_picture = load_image_file("Button3Off.png");
    game.button3_on_picture = load_image_file("Button3On.png");
}

void game_main() {
    game = GameState{};

    set_window_icon();  // also waits until the window exists
    set_window_title(kGameTitle);
    set_play_settings();
    dimension_frame_banks();
    seed_random(seconds_since_midnight());

    // The strips are drawn on a large set-up surface and captured from it.
    select_screen(create_image(1600, 900));
    load_pictures();
    game.theme_sound = open_sound("Theme.ogg", "VOL,SYNC");
    build_reel_strips();

    select_screen(create_image(300, 400));
    check_play_log();
    move_window(WindowPlacement::Centre);
    loop_sound(game.theme_sound);
    draw_cabinet();
    load_log();
    place_reels();
    start_play_timer();
    main_loop();
}
