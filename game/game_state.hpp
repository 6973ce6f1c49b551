// game_state.hpp -- the one set of variables that every routine of the game shares.
//
// One instance, `game`, lives for the whole run; game_main resets it to these start values
// before its first step, so every run (and every headless test run) starts fresh. Widths
// matter: the wallet and reel positions are 16-bit, the totals 32-bit, the spin times floats,
// exactly as the play log stores and reads them back.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "platform/platform.hpp"

// One table per reel (reels 1 to 3), each with the indices low to high.
template <class T>
platform::CheckedArray<platform::CheckedArray<T>> per_reel_tables(std::int32_t low,
                                                                  std::int32_t high) {
    platform::CheckedArray<platform::CheckedArray<T>> tables{1, 3};
    for (int reel = 1; reel <= 3; ++reel) tables(reel).dimension(low, high);
    return tables;
}

struct GameState {
    // Play settings and input.
    std::int16_t speed_factor = 0;       // 1 to 256
    std::int16_t frames_per_second = 0;  // always 40 × speed_factor
    std::string repeat_bet;              // "off", "on1", "on2", "on3"
    std::string bet_rotation;            // "off", "on"
    std::string stop_clicks;             // "on", "off"
    std::int16_t bet_size = 0;           // 0 before the first bet, then 1 to 3
    std::int16_t rotation_index = 0;     // 0 before the first rotation step, then 1 to 3
    std::string typed_key;               // the key read in this pass, "" when none
    std::int16_t mouse_buttons = 0;      // bit 0 left, bit 1 right; written by read_mouse only
    std::int16_t mouse_x = 0;
    std::int16_t mouse_y = 0;

    // Play record (the eight logged values), reels and display.
    std::int32_t coins_played = 0;  // log field 1
    std::int32_t coins_won = 0;     // log field 2
    std::int16_t log_reserved = 0;  // log field 3: kept and written back, nothing more
    platform::CheckedArray<std::int16_t> reel_position{1, 3};  // log fields 4 to 6
    std::int16_t wallet = 0;                                   // log field 7
    std::int32_t seconds_played = 0;                           // log field 8
    platform::CheckedArray<std::int16_t> reel_result{1, 3};    // symbol codes on the pay line
    platform::CheckedArray<float> spin_time{1, 3};             // seconds, one per phase
    float phase_start = 0;                                     // clock reading at a phase start
    std::int16_t reel_origin_x = 0;  // top-left corner of reel 1's window, set by the cabinet
    std::int16_t reel_origin_y = 0;
    std::string wallet_text;
    platform::SoundHandle theme_sound = 0;

    // Pictures, loaded once at start-up; -1 when a file could not be loaded.
    platform::ImageHandle bar_picture = 0;
    platform::ImageHandle bell_picture = 0;
    platform::ImageHandle plum_picture = 0;
    platform::ImageHandle orange_picture = 0;
    platform::ImageHandle cherry_picture = 0;
    platform::ImageHandle logo_picture = 0;
    platform::ImageHandle plank_picture = 0;
    platform::ImageHandle score_table_picture = 0;
    platform::ImageHandle button1_off_picture = 0;
    platform::ImageHandle button1_on_picture = 0;
    platform::ImageHandle button2_off_picture = 0;
    platform::ImageHandle button2_on_picture = 0;
    platform::ImageHandle button3_off_picture = 0;
    platform::ImageHandle button3_on_picture = 0;

    // Per reel, indexed 1 to 3 like the reels and checked like every other table: the 88
    // captured frames, sized 0 to 220,000 at start-up, and the symbol code of each of the 22
    // stops (0 to 22, where 22 repeats 0).
    platform::CheckedArray<platform::CheckedArray<std::int32_t>> reel_frame_bank{1, 3};
    platform::CheckedArray<platform::CheckedArray<std::int16_t>> reel_stop_table =
        per_reel_tables<std::int16_t>(0, 22);
};

extern GameState game;

// The counters never wrap: the wallet stops at 32767 and the totals at the largest 32-bit
// value, so the log always holds numbers it can read back.
inline std::int16_t wallet_plus(std::int16_t wallet, std::int32_t amount) {
    std::int32_t sum = std::int32_t{wallet} + amount;
    return static_cast<std::int16_t>(sum > 32767 ? 32767 : sum);
}
inline std::int32_t total_plus(std::int32_t total, std::int32_t amount) {
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    return total > kMost - amount ? kMost : total + amount;
}
