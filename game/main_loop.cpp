// main_loop.cpp -- the resting state between spins: bets, coins, the switches and quitting.
//
// Each pass reads the mouse once and one key, and acts on them in a fixed order: the bet
// rotation, bets of 3, 2 and 1 coins, quitting, a coin, then the keys.
#include <cstdint>
#include <string>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

using namespace platform;

namespace {

// A click box: the low edges are exclusive, the high edges inclusive.
bool left_button_in(int low_x, int high_x, int low_y, int high_y) {
    return game.mouse_buttons == 1 && low_x < game.mouse_x && game.mouse_x <= high_x &&
           low_y < game.mouse_y && game.mouse_y <= high_y;
}

bool button_clicked(int button) {
    const int low_x = 50 + 67 * (button - 1);  // 50, 117, 184
    return left_button_in(low_x, low_x + 65, 180, 239);
}

bool wallet_panel_clicked() { return left_button_in(50, 249, 345, 373); }

bool key_is(const std::string& letter) { return upper_case(game.typed_key) == letter; }

void wait_for_release() {
    while (game.mouse_buttons != 0) {
        read_mouse(3);
        limit_frame_rate(game.frames_per_second);
    }
}

// With rotation on, a repeating bet moves on by one size each pass: 1, 2, 3, 1, ...
void step_bet_rotation() {
    if (game.bet_rotation != "on" || game.repeat_bet == "off") return;
    game.rotation_index = static_cast<std::int16_t>(game.rotation_index + 1);
    if (game.rotation_index > 3) game.rotation_index = 1;
    game.repeat_bet = "on" + std::to_string(game.rotation_index);
}

void light_button(std::int16_t coins) {
    if (coins == 3) draw_image(game.button3_on_picture, 184, 181);
    if (coins == 2) draw_image(game.button2_on_picture, 117, 181);
    if (coins == 1) draw_image(game.button1_on_picture, 50, 181);
}

// The log is written before the spin, so it holds the spent coins and the old positions.
void start_bet(std::int16_t coins) {
    light_button(coins);
    game.bet_size = coins;
    game.wallet = static_cast<std::int16_t>(game.wallet - game.bet_size);
    game.coins_played = total_plus(game.coins_played, coins);
    save_log();
    show_wallet();
    spin_reels();
}

// Tries the bets from the largest down; true when one was taken (and spun).
bool take_bet() {
    for (std::int16_t coins = 3; coins >= 1; --coins) {
        bool asked = game.repeat_bet == "on" + std::to_string(coins) || button_clicked(coins);
        if (game.wallet > coins - 1 && asked) {
            start_bet(coins);
            return true;
        }
    }
    return false;
}

// Each handled letter empties the key, so the second test of a toggle cannot undo the first.
void toggle_setting(const std::string& letter, std::string& setting, const char* first,
                    const char* second) {
    if (key_is(letter) && setting == first) {
        sound_beep();
        setting = second;
        game.typed_key = "";
    }
    if (key_is(letter) && setting == second) {
        sound_beep();
        setting = first;
        game.typed_key = "";
    }
}

// "A" repeats the last bet when the wallet covers it.
void switch_repeat_on() {
    for (std::int16_t n = 1; n <= 3; ++n) {
        if (key_is("A") && game.bet_size == n && game.wallet > n - 1 && game.repeat_bet == "off") {
            play_tone(330, 0.1);
            game.repeat_bet = "on" + std::to_string(n);
            game.typed_key = "";
        }
    }
}

void switch_repeat_off() {
    if (key_is("A") && left_text(game.repeat_bet, 2) == "on") {
        play_tone(330, 0.1);
        game.repeat_bet = "off";
        game.typed_key = "";
    }
}

void set_speed(int factor) {
    game.speed_factor = static_cast<std::int16_t>(factor);
    game.frames_per_second = static_cast<std::int16_t>(40 * game.speed_factor);
    play_tone(550, 0.1);
}

void handle_keys() {
    toggle_setting("S", game.stop_clicks, "off", "on");
    toggle_setting("R", game.bet_rotation, "on", "off");
    switch_repeat_on();
    if (key_is("C")) {
        add_hundred();
        save_log();
        show_wallet();
    }
    if (game.typed_key == "." && game.speed_factor <= 255) set_speed(game.speed_factor * 2);
    if (game.typed_key == "," && game.speed_factor > 1) set_speed(game.speed_factor / 2);
    switch_repeat_off();
}

}  // namespace

void main_loop() {
    for (;;) main_loop_pass();
}

void main_loop_pass() {
    limit_frame_rate(game.frames_per_second);
    draw_unlit_buttons();
    read_mouse(3);
    game.typed_key = read_key_string();
    step_bet_rotation();
    if (take_bet()) return;  // the key of this pass is dropped
    if (game.mouse_buttons == 2 || game.typed_key == char_text(27)) quit_game();
    if (wallet_panel_clicked()) {
        insert_coin();
        save_log();
        show_wallet();
    }
    handle_keys();
}

void quit_game() {
    save_log();
    wait_for_release();
    end_program();
}

void insert_coin() {
    play_tone(880, 0.4);
    game.wallet = wallet_plus(game.wallet, 1);
    wait_for_release();
}

void add_hundred() {
    play_tone(880, 0.4);
    game.wallet = wallet_plus(game.wallet, 100);
    wait_for_release();
}
