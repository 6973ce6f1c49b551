// game_routines.hpp -- the game's routines, shared between its files (and its tests).
#pragma once

#include <cstdint>

// Start-up (game_main.cpp).
void load_pictures();

// Main loop and controls (main_loop.cpp).
void main_loop();
void main_loop_pass();
[[noreturn]] void quit_game();
void insert_coin();
void add_hundred();

// Mouse reader (mouse_reader.cpp): the newest mouse state into mouse_buttons/x/y.
void read_mouse(std::int16_t function);

// Reel strips and frames (reels.cpp).
extern const char* const reel_strip_data;
void build_reel_strips();
void place_reels();
void snap_reel(int reel);
void read_pay_line(int reel);
void show_reel(int reel);

// Spin (spin.cpp).
void spin_reels();

// Pay table and settlement (pay_table.cpp).
std::int16_t payout_for(std::int16_t bet, std::int16_t reel1, std::int16_t reel2,
                        std::int16_t reel3);
void settle_payout();

// Cabinet and wallet display (cabinet.cpp).
void draw_cabinet();
void draw_unlit_buttons();
void show_wallet();

// Play log and play time (play_log.cpp).
void save_log();
void load_log();
void check_play_log();
void start_play_timer();
void tick_seconds();
