// play_log.cpp -- "Log.txt": the one line that carries the game from run to run, and the
// one-second count of play time.
//
// The line holds, in order: coins played, coins won, a reserved field, the three reel
// positions, the wallet and the seconds played, each as sign position, digits and a space,
// then CR LF. The file layer writes a new log beside the old one and swaps it in on close,
// so a save cut short by a kill or a full disk leaves the previous log whole.
#include <cstdint>
#include <limits>
#include <string>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

using namespace platform;

namespace {

const std::string kLogName = "Log.txt";
constexpr int kLogFile = 1;

void clear_logged_values() {
    game.coins_played = 0;
    game.coins_won = 0;
    game.log_reserved = 0;
    for (int reel = 1; reel <= 3; ++reel) game.reel_position(reel) = 0;
    game.wallet = 0;
    game.seconds_played = 0;
}

// One key or a held mouse button ends the wait; the key is taken from the queue, and a
// button still down is not waited out.
void wait_for_key_or_button() {
    for (;;) {
        std::string key = read_key_string();
        if (game.mouse_buttons != 0 || !key.empty()) return;
        read_mouse(3);
        limit_frame_rate(game.frames_per_second);
    }
}

}  // namespace

void save_log() {
    open_file(kLogName, FileMode::Output, kLogFile);
    print_to_file(kLogFile, game.coins_played);
    print_to_file(kLogFile, game.coins_won);
    print_to_file(kLogFile, game.log_reserved);
    for (int reel = 1; reel <= 3; ++reel) print_to_file(kLogFile, game.reel_position(reel));
    print_to_file(kLogFile, game.wallet);
    print_to_file(kLogFile, game.seconds_played);
    end_file_line(kLogFile);
    close_file(kLogFile);
}

// Each value is stored as soon as it is read; a failed read leaves the later ones alone.
void load_log() {
    open_file(kLogName, FileMode::Input, kLogFile);
    input_number_from_file(kLogFile, game.coins_played);
    input_number_from_file(kLogFile, game.coins_won);
    input_number_from_file(kLogFile, game.log_reserved);
    for (int reel = 1; reel <= 3; ++reel)
        input_number_from_file(kLogFile, game.reel_position(reel));
    input_number_from_file(kLogFile, game.wallet);
    input_number_from_file(kLogFile, game.seconds_played);
    close_file(kLogFile);
}

// On a first run the log of zeros is written before the player answers the notice, so
// closing the window there still leaves a log behind.
void check_play_log() {
    if (file_is_present(kLogName)) {
        load_log();
        return;
    }
    print_text("Log.txt not present");
    end_text_line();
    print_text("Press key or button to create Log.txt and play");
    end_text_line();
    clear_logged_values();
    save_log();
    wait_for_key_or_button();
    clear_screen();
}

void start_play_timer() {
    set_timer_handler(tick_seconds, 1.0);
    switch_timer(true);
}

// Stops at the largest 32-bit count instead of wrapping.
void tick_seconds() {
    if (game.seconds_played < std::numeric_limits<std::int32_t>::max()) ++game.seconds_played;
}
