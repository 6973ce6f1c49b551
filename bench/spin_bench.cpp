// spin_bench.cpp -- what one spin pass costs (three 32 × 64 frame copies and a key read),
// and how many passes a second the frame limiter reaches at speed 256 on the real clock.
//
// Runs the game's own routines on the platform without a window: the strips are built from
// the pictures in the game folder beside the bench folder (build/game/).
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path game_folder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "game";
}

// Start-up as far as the reels: frame banks, strips, the game screen and the reel origin.
void build_reels() {
    game = GameState{};
    for (int reel = 1; reel <= 3; ++reel) game.reel_frame_bank(reel).dimension(0, 220000);
    platform::select_screen(platform::create_image(1600, 900));
    load_pictures();
    build_reel_strips();
    platform::select_screen(platform::create_image(300, 400));
    game.reel_origin_x = 94;
    game.reel_origin_y = 260;
}

// The body of a spin pass with all three reels turning.
void spin_pass() {
    game.typed_key = platform::read_key_string();
    for (int reel = 1; reel <= 3; ++reel) show_reel(reel);
    for (int reel = 1; reel <= 3; ++reel) {
        std::int16_t& position = game.reel_position(reel);
        position = static_cast<std::int16_t>(position + 1 == 88 ? 0 : position + 1);
    }
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void measure_pass_cost() {
    constexpr int kPasses = 200000;
    for (int i = 0; i < 1000; ++i) spin_pass();  // warm the caches
    auto start = Clock::now();
    for (int i = 0; i < kPasses; ++i) spin_pass();
    double seconds = seconds_since(start);
    std::printf("spin pass (3 frame copies + key read): %.0f ns\n", seconds / kPasses * 1e9);
}

void measure_rate_at_speed_256() {
    constexpr double kSeconds = 3.0;
    long passes = 0;
    auto start = Clock::now();
    while (seconds_since(start) < kSeconds) {
        platform::limit_frame_rate(40 * 256);
        spin_pass();
        ++passes;
    }
    double seconds = seconds_since(start);
    std::printf("passes per second at speed 256 (asked 10240): %.0f\n", passes / seconds);
}

}  // namespace

int main() {
    if (chdir(game_folder().c_str()) != 0) {
        std::perror("game folder");
        return 1;
    }
    build_reels();
    measure_pass_cost();
    measure_rate_at_speed_256();
    platform::reset_images();
    return 0;
}
