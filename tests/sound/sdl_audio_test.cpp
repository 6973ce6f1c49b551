// sdl_audio_test.cpp -- the sound engine on SDL's real device code: the disk driver captures
// what the device plays, the dummy driver plays into nothing, and without a driver the sound
// is off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/backend.hpp"
#include "platform/sound.hpp"
#include "platform/sound_device.hpp"
#include "sound_test_support.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: the disk driver writes in real time and CI machines are busy.
constexpr auto kPatience = std::chrono::seconds(30);

class SdlAudio : public ::testing::Test {
   protected:
    fs::path folder = fs::temp_directory_path() /
                      ("sdl_audio_test_" + std::to_string(::getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path capture = folder / "capture.raw";

    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override {
        shut_down_sound_engine();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        fs::remove_all(folder);
    }
    void use_driver(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    }
    std::string theme() {
        std::string path = (folder / "Theme.ogg").string();
        sound_test::write_file(path, sound_test::sine_ogg(44100, 2, 44100, 441));
        return path;
    }
    // Waits until the capture holds `seconds` of stereo float audio.
    void wait_for_capture(double seconds, int rate) {
        auto wanted = static_cast<std::uintmax_t>(seconds * rate) * 2 * sizeof(float);
        auto give_up = Clock::now() + kPatience;
        std::error_code error;
        while (Clock::now() < give_up) {
            auto size = fs::file_size(capture, error);
            if (!error && size >= wanted) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the device did not play " << seconds << " s in time";
    }
    std::vector<float> captured() {
        std::ifstream file(capture, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }
};

TEST_F(SdlAudio, DiskDriverCapturesTheToneAndTheTheme) {
    use_driver("disk");
    start_sound_engine(SoundOutput::Device);
    ASSERT_TRUE(sound_is_on());
    int rate = sound_output_rate();
    ASSERT_GT(rate, 0);

    play_tone(880, 10);  // 549 ms, of which the call waits 271 ms
    wait_for_capture(1.0, rate);
    auto tone_end = static_cast<long>(captured().size() / 2);  // frames before the theme
    SoundHandle theme_sound = open_sound(theme(), "VOL,SYNC");
    ASSERT_EQ(theme_sound, 1);
    loop_sound(theme_sound);
    wait_for_capture(static_cast<double>(tone_end) / rate + 1.5, rate);
    shut_down_sound_engine();

    auto out = captured();
    std::vector<float> before_theme(out.begin(), out.begin() + 2 * tone_end);
    auto [first, last] = sound_test::sounding_span(before_theme);
    ASSERT_GE(first, 0) << "the tone is not in the capture";
    // The tone is whole and of its pitch, however the device's writes were timed.
    EXPECT_NEAR(1000.0 * (last - first) / rate, 10000 / 18.2, 0.1);
    EXPECT_NEAR(
        sound_test::measured_frequency(sound_test::channel(out, 0, first, last - first), rate), 880,
        4);
    // Later the theme plays, and at the end the output has faded to silence.
    auto theme_part = sound_test::channel(out, 0, tone_end + rate / 2, rate / 2);
    EXPECT_NEAR(sound_test::measured_frequency(theme_part, rate), 441, 2);
    EXPECT_LT(std::fabs(out[out.size() - 2]), 1e-4f);
}

TEST_F(SdlAudio, DummyDriverPlaysAndStopsCleanly) {
    use_driver("dummy");
    start_sound_engine(SoundOutput::Device);
    ASSERT_TRUE(sound_is_on());
    SoundHandle theme_sound = open_sound(theme(), "VOL,SYNC");
    EXPECT_EQ(theme_sound, 1);
    loop_sound(theme_sound);
    for (int i = 0; i < 20; ++i) play_tone(220, 0.1);
    sound_beep();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto before = Clock::now();
    shut_down_sound_engine();
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));  // no hang
    EXPECT_FALSE(sound_is_on());
}

TEST_F(SdlAudio, WithoutADeviceEverythingReturnsAtOnce) {
    sound_test::VirtualClock clock{0};
    install_backend(&clock);
    use_driver("nonexistent");
    start_sound_engine(SoundOutput::Device);
    EXPECT_FALSE(sound_is_on());
    EXPECT_EQ(open_sound(theme(), "VOL,SYNC"), kNoSound);
    loop_sound(kNoSound);
    play_tone(880, 10);
    sound_beep();
    EXPECT_EQ(clock.now, 0);
    install_backend(nullptr);
    // A working driver still starts after one that failed.
    use_driver("dummy");
    start_sound_engine(SoundOutput::Device);
    EXPECT_TRUE(sound_is_on());
}

}  // namespace
}  // namespace platform
