// spin.cpp -- one spin: three timed phases, the reels stopping left to right, then the payout.
#include <cmath>
#include <cstdint>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

using namespace platform;

namespace {

constexpr std::int16_t kFramesPerReel = 88;

// A position from an edited log may lie outside the frames; bring it back onto the strip
// before any frame is looked up. 88 frames wrap, so a rest position stays a rest position.
void bring_reels_onto_strips() {
    for (int reel = 1; reel <= 3; ++reel) {
        std::int16_t& position = game.reel_position(reel);
        if (position >= 0 && position < kFramesPerReel) continue;
        int wrapped = position % kFramesPerReel;
        position = static_cast<std::int16_t>(wrapped < 0 ? wrapped + kFramesPerReel : wrapped);
    }
}

// Between 0.5 and 1.5 seconds, shortened by the speed factor; worked out in double precision
// and kept as a float.
void draw_spin_times() {
    for (int phase = 1; phase <= 3; ++phase) {
        double u = random_value();
        game.spin_time(phase) = static_cast<float>((0.5 + u) / game.speed_factor);
    }
}

// "A" during a spin only ends a repeating bet; every other key is dropped.
void take_spin_key() {
    game.typed_key = read_key_string();
    if (upper_case(game.typed_key) == "A" && left_text(game.repeat_bet, 2) == "on") {
        play_tone(330, 0.1);
        game.repeat_bet = "off";
    }
}

// Shows each turning reel, then moves it on by one frame, wrapping from 87 to 0.
void turn_reels(int first_turning) {
    for (int reel = first_turning; reel <= 3; ++reel) show_reel(reel);
    for (int reel = first_turning; reel <= 3; ++reel) {
        std::int16_t& position = game.reel_position(reel);
        position = static_cast<std::int16_t>(position + 1);
        if (position == kFramesPerReel) position = 0;
    }
}

// The absolute difference lets a phase that runs over midnight end at once.
bool phase_is_over(int phase) {
    float elapsed = seconds_since_midnight() - game.phase_start;
    return std::fabs(elapsed) > game.spin_time(phase);
}

// Phase n turns reels n to 3 and ends by stopping reel n.
void run_phase(int phase) {
    game.phase_start = seconds_since_midnight();
    do {
        limit_frame_rate(game.frames_per_second);
        take_spin_key();
        turn_reels(phase);
    } while (!phase_is_over(phase));
    snap_reel(phase);
    show_reel(phase);
    if (game.stop_clicks == "on") play_tone(220, 0.1);
}

}  // namespace

void spin_reels() {
    bring_reels_onto_strips();
    draw_spin_times();
    for (int phase = 1; phase <= 3; ++phase) run_phase(phase);
    for (int reel = 1; reel <= 3; ++reel) read_pay_line(reel);
    draw_image(game.score_table_picture, 50, 40);
    settle_payout();
}
