// screen_blocks.cpp -- how fast the reel frames go onto the screen.
//
// A spin pass puts three 32 × 64 frame blocks into the reel windows; at speed 256 the game
// asks for 10,240 passes a second. This measures passes a second on the game screen, alone
// and while another thread copies the screen every 32 ms as the frame composer does.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double passes_per_second(platform::CheckedArray<std::int32_t>& bank, double seconds) {
    long passes = 0;
    auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        std::int32_t frame = static_cast<std::int32_t>(passes % 88) * 2500;
        for (int reel = 0; reel < 3; ++reel) platform::put_block(94 + 40 * reel, 260, bank, frame);
        ++passes;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < seconds);
    return passes / elapsed.count();
}

}  // namespace

int main() {
    platform::ImageHandle setup = platform::create_image(1600, 900);
    platform::select_screen(setup);
    platform::CheckedArray<std::int32_t> bank(0, 220000);
    for (int frame = 0; frame < 88; ++frame)
        platform::capture_block(0, 720 - 8 * frame, 31, 783 - 8 * frame, bank, 2500 * frame);
    platform::select_screen(platform::create_image(300, 400));

    std::printf("put_block, 3 blocks a pass, alone:          %10.0f passes/s\n",
                passes_per_second(bank, 1.0));

    std::atomic<bool> running{true};
    std::thread composer([&] {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        std::uint64_t generation = 0;
        while (running) {
            platform::copy_screen_if_changed(pixels, width, height, generation);
            std::this_thread::sleep_for(std::chrono::milliseconds(32));
        }
    });
    std::printf("put_block, 3 blocks a pass, with composer:  %10.0f passes/s (game needs 10240)\n",
                passes_per_second(bank, 1.0));
    running = false;
    composer.join();
    return 0;
}
