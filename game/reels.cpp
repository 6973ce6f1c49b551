// reels.cpp -- the reel strips, their stop tables and pre-rendered frames, and showing a reel.
//
// Each strip of 26 symbols is drawn once on the set-up surface; 88 frames of 32 × 64 pixels
// are captured from it, each 8 rows further up the strip. A reel's position is the number of
// the frame it shows; at rest it stands on a multiple of 4 with one symbol whole on the pay
// line.
#include <cstdint>
#include <string>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

using namespace platform;

// Reel 1 entries 0 to 25, then reel 2, then reel 3. Entries 23 to 25 repeat 1 to 3, so the
// strip runs on seamlessly from frame 87 to frame 0.
const char* const reel_strip_data =
    "orange,orange,bar,orange,bell,plum,bar,bell,orange,plum,bell,orange,bar,"
    "cherry,plum,orange,bell,bar,orange,plum,orange,bar,cherry,orange,bar,orange,"
    "orange,orange,bar,plum,cherry,orange,bar,plum,bell,cherry,bar,orange,bar,"
    "cherry,plum,bar,orange,plum,bar,orange,plum,bar,cherry,orange,bar,plum,"
    "orange,orange,bar,orange,plum,cherry,bell,orange,cherry,bell,bar,orange,plum,"
    "cherry,bell,plum,orange,bar,cherry,bell,orange,bell,cherry,orange,bar,orange,";

namespace {

constexpr int kStripEntries = 26;
constexpr int kFramesPerReel = 88;
constexpr std::int32_t kFrameSlot = 2500;  // elements per frame in a bank: header + 2,048

int reel_column(int reel) { return 40 * (reel - 1); }

// The symbol code of a strip word (bar 1, bell 2, plum 3, orange 4, cherry 5), 0 for none.
std::int16_t symbol_code(const std::string& word) {
    if (word == "bar") return 1;
    if (word == "bell") return 2;
    if (word == "plum") return 3;
    if (word == "orange") return 4;
    if (word == "cherry") return 5;
    return 0;
}

ImageHandle symbol_picture(std::int16_t code) {
    switch (code) {
        case 1:
            return game.bar_picture;
        case 2:
            return game.bell_picture;
        case 3:
            return game.plum_picture;
        case 4:
            return game.orange_picture;
        default:
            return game.cherry_picture;
    }
}

void draw_strip(int reel) {
    for (int entry = 0; entry < kStripEntries; ++entry) {
        std::int16_t code = symbol_code(read_data_word());
        if (code == 0) continue;
        draw_image(symbol_picture(code), reel_column(reel), 32 * entry);
        if (entry >= 1 && entry <= 22) game.reel_stop_table(reel)(entry - 1) = code;
    }
}

void capture_frames() {
    for (int frame = 0; frame < kFramesPerReel; ++frame) {
        for (int reel = 1; reel <= 3; ++reel) {
            int left = reel_column(reel);
            capture_block(left, 720 - 8 * frame, left + 31, 783 - 8 * frame,
                          game.reel_frame_bank(reel), kFrameSlot * frame);
        }
    }
}

}  // namespace

void build_reel_strips() {
    restore_data(reel_strip_data);
    for (int reel = 1; reel <= 3; ++reel) draw_strip(reel);
    for (int reel = 1; reel <= 3; ++reel) {
        game.reel_stop_table(reel)(22) = game.reel_stop_table(reel)(0);
    }
    capture_frames();
}

void place_reels() {
    for (int reel = 1; reel <= 3; ++reel) snap_reel(reel);
    for (int reel = 1; reel <= 3; ++reel) show_reel(reel);
}

// Rest positions are multiples of 4; the division truncates toward zero (-5 becomes -4).
void snap_reel(int reel) {
    std::int16_t& position = game.reel_position(reel);
    position = static_cast<std::int16_t>(position / 4 * 4);
}

void read_pay_line(int reel) {
    game.reel_result(reel) = game.reel_stop_table(reel)(22 - game.reel_position(reel) / 4);
}

// A plain copy of the frame into the reel's window. Frame 88 is the empty slot at the end of
// the bank and draws nothing; a position further out is refused by the bank's bounds check
// (error 9), which then shows frame 0.
void show_reel(int reel) {
    put_block(game.reel_origin_x + 40 * (reel - 1), game.reel_origin_y, game.reel_frame_bank(reel),
              kFrameSlot * game.reel_position(reel));
}
