// mixer_bench.cpp -- what the mixer costs: microseconds of CPU per second of audio, for the
// looped theme with a tone over it, rendered in device-sized blocks.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/mixer.hpp"
#include "tests/unit/sound_test_support.hpp"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;  // the device's buffer
constexpr int kSeconds = 60;

// A stereo tune with a little of everything a theme has: a chord, a moving line and noise.
std::vector<unsigned char> synthetic_theme() {
    std::mt19937 noise_source(9062);
    std::uniform_real_distribution<float> noise(-1, 1);
    return sound_test::encode_ogg(44100, 2, 44100 * 20, [&](long frame, int c) {
        double t = frame / 44100.0;
        double chord = std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                       std::sin(2 * M_PI * 329.6 * t);
        double line = std::sin(2 * M_PI * (440 + 220 * std::sin(2 * M_PI * 0.25 * t)) * t);
        return static_cast<float>(0.15 * chord + 0.2 * line * (c == 0 ? 1 : 0.6)) +
               0.02f * noise(noise_source);
    });
}

void measure(const char* name, std::vector<unsigned char> bytes) {
    auto stream = platform::LoopedStream::open(std::move(bytes));
    if (!stream) {
        std::printf("%s: does not decode\n", name);
        return;
    }
    platform::Mixer mixer(kRate);
    mixer.loop(stream.get());
    std::vector<float> out(2 * kBlock);
    using Clock = std::chrono::steady_clock;
    Clock::duration total{}, worst{};
    long frames = 0;
    for (long next_tone = 0; frames < long{kSeconds} * kRate; frames += kBlock) {
        if (frames >= next_tone) {  // a tone always sounding over the theme
            mixer.queue_tone(880, 0.25);
            next_tone += kRate / 4;
        }
        auto start = Clock::now();
        mixer.render(out.data(), kBlock);
        auto spent = Clock::now() - start;
        total += spent;
        worst = std::max(worst, spent);
    }
    double seconds = static_cast<double>(frames) / kRate;
    double us = std::chrono::duration<double, std::micro>(total).count();
    double worst_us = std::chrono::duration<double, std::micro>(worst).count();
    std::printf(
        "%s: %.0f us of CPU per second of audio (%.2f %% of one core); "
        "worst %d-frame block %.0f us of its %.0f us\n",
        name, us / seconds, us / seconds / 1e4, kBlock, worst_us, 1e6 * kBlock / kRate);
}

}  // namespace

int main(int argc, char** argv) {
    measure("synthetic theme (44.1 kHz stereo) + tone", synthetic_theme());
    // The game's own theme too, when the build has made it.
    std::filesystem::path theme = argc > 1 ? argv[1] : "build/game/Theme.ogg";
    std::error_code error;
    if (std::filesystem::is_regular_file(theme, error)) {
        std::FILE* file = std::fopen(theme.c_str(), "rb");
        std::vector<unsigned char> bytes(std::filesystem::file_size(theme, error));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        measure(theme.c_str(), std::move(bytes));
    }
    return 0;
}
