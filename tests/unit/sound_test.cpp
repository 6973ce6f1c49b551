// sound_test.cpp -- the sound engine: opening, looping, the tone waits and the device seam.
#include "platform/sound.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/backend.hpp"
#include "platform/errors.hpp"
#include "platform/mixer.hpp"
#include "platform/sound_device.hpp"
#include "sound_test_support.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A device that plays nothing by itself: the test renders its mixer.
class BufferDevice final : public AudioDevice {
   public:
    // Static, because the engine gets the device as a unique_ptr from open() and the test keeps no
    // handle on it. It is non-null only between start() and close().
    static inline Mixer* mixer = nullptr;
    static inline bool closed = false;
    int sample_rate() const override { return 48000; }
    void start(Mixer& m) override { mixer = &m; }
    // Works only after start(), since it uses the stored mixer. It asks for a fade, renders 4800
    // stereo frames (0.1 s at 48000 Hz, two floats each) to let it run, and only then records
    // whether the mixer has reached silence.
    void close() override {
        mixer->fade_out();
        std::vector<float> fade(2 * 4800);
        mixer->render(fade.data(), 4800);
        closed = mixer->faded_out();
        mixer = nullptr;
    }
    static std::unique_ptr<AudioDevice> open() { return std::make_unique<BufferDevice>(); }
    // Stands for an opener that runs but finds no device.
    static std::unique_ptr<AudioDevice> open_none() { return nullptr; }
};

class SoundEngine : public ::testing::Test {
   protected:
    sound_test::VirtualClock clock{1000};
    // The test's name is part of the folder's name, so TearDown can remove the whole folder
    // without touching that of another test.
    fs::path folder =
        fs::temp_directory_path() /
        ("sound_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        install_backend(&clock);
        fs::create_directories(folder);
        // Errors left over from an earlier test would upset the exact counts checked below.
        take_pending_errors();
    }
    // The engine stops first, while its device and clock are still installed. The backend must be
    // uninstalled before the fixture ends, because it points at the member `clock`.
    void TearDown() override {
        shut_down_sound_engine();
        install_audio_device_opener(nullptr);
        install_backend(nullptr);
        fs::remove_all(folder);
    }
    // Reuses one file name, so each call replaces the previous theme and the returned path holds
    // only the latest bytes.
    std::string theme(const std::vector<unsigned char>& bytes) {
        std::string path = (folder / "Theme.ogg").string();
        sound_test::write_file(path, bytes);
        return path;
    }
    // 22050 frames at 44100 Hz make half a second of stereo.
    std::string good_theme() { return theme(sound_test::sine_ogg(44100, 2, 22050, 441)); }
    // The time play_tone held the caller on the virtual clock.
    double held_by(double frequency, double ticks) {
        // Only sleep_until moves this clock, so the difference is exactly the wait, with no
        // running time mixed in.
        double before = clock.now;
        play_tone(frequency, ticks);
        return clock.now - before;
    }
};

TEST_F(SoundEngine, ToneWaitsFollowTheQueuedTime) {
    // max(0, 95 % of the queued tone time - 250 ms), in whole milliseconds.
    struct Case {
        double ticks, held;
    };
    // 5 ticks last 5 / 18.2 = 0.2747 s; 95 % of that is 0.2610 s, less 0.250 s leaves 10.99 ms,
    // cut to 10. For 0.4 ticks the result is negative, so the wait is 0.
    for (Case c : {Case{0.1, 0}, Case{0.4, 0}, Case{5, 0.010}, Case{10, 0.271}, Case{0, 0},
                   Case{18.2, 0.700}}) {
        SCOPED_TRACE(c.ticks);
        // A fresh engine for each case empties the queue; otherwise what is left of the 5-tick
        // tone would lengthen the wait of the 10-tick one.
        start_sound_engine(SoundOutput::Recorded);
        EXPECT_NEAR(held_by(880, c.ticks), c.held, 1e-9);
    }
}

TEST_F(SoundEngine, ToneWaitsCountTheTonesStillQueued) {
    start_sound_engine(SoundOutput::Recorded);
    EXPECT_NEAR(held_by(900, 5), 0.010, 1e-9);
    // 0.2647 s of the first beep still queued plus 0.2747 s of this one.
    EXPECT_NEAR(held_by(900, 5), 0.262, 1e-9);
    clock.now += 10;  // all played out
    EXPECT_NEAR(held_by(900, 5), 0.010, 1e-9);
    clock.now += 10;
    // Short tones pile up without holding the caller until the queue passes 264 ms.
    for (int i = 0; i < 48; ++i) EXPECT_EQ(held_by(220, 0.1), 0) << i;
    EXPECT_GT(held_by(220, 0.1), 0);
}

TEST_F(SoundEngine, BeepIsATone) {
    start_sound_engine(SoundOutput::Recorded);
    double asked_at = clock.now;
    sound_beep();
    auto tones = recorded_tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].frequency, 900);
    EXPECT_EQ(tones[0].ticks, 5);
    // The tone carries the time of the request, not the time after the 10 ms hold.
    EXPECT_EQ(tones[0].at, asked_at);
    EXPECT_NEAR(clock.now - asked_at, 0.010, 1e-9);
}

TEST_F(SoundEngine, FrequenciesOutsideTheRangeRaiseError5) {
    start_sound_engine(SoundOutput::Recorded);
    struct Case {
        double frequency, ticks;
        bool valid;
    };
    // Both limits are themselves legal, and 32767.5 is not rounded down into the range. NAN
    // compares false with everything, so a test written only as "below 37 or above 32767" would
    // let it through.
    for (Case c : {Case{37, 1, true}, Case{32767, 1, true}, Case{36.99, 1, false},
                   Case{32767.5, 1, false}, Case{0, 1, false}, Case{-440, 1, false},
                   Case{440, -0.1, false}, Case{NAN, 1, false}, Case{440, INFINITY, false}}) {
        SCOPED_TRACE(c.frequency);
        SCOPED_TRACE(c.ticks);
        // The engine is not restarted between cases, so accepted tones pile up and only the change
        // in their number counts.
        auto before = recorded_tones().size();
        play_tone(c.frequency, c.ticks);
        auto errors = take_pending_errors();
        if (c.valid) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(recorded_tones().size(), before + 1);
        } else {
            // ASSERT rather than EXPECT, since the next lines index errors[0].
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].code, kIllegalFunctionCall);
            EXPECT_EQ(errors[0].routine, "TestBody");  // the caller's place
            EXPECT_EQ(recorded_tones().size(), before);
        }
    }
}

TEST_F(SoundEngine, OffMeansNoSoundsAndNoWaits) {
    std::string path = good_theme();
    start_sound_engine(SoundOutput::Off);
    EXPECT_FALSE(sound_is_on());
    EXPECT_EQ(open_sound(path, "VOL,SYNC"), kNoSound);
    EXPECT_EQ(held_by(880, 10), 0);
    sound_beep();
    loop_sound(1);
    EXPECT_TRUE(recorded_tones().empty());
    EXPECT_TRUE(looping_sounds().empty());
    play_tone(20, 1);  // an illegal call is one whether or not sound plays
    EXPECT_EQ(take_pending_errors().size(), 1u);
}

TEST_F(SoundEngine, BadThemesGiveTheFailureHandleSilently) {
    start_sound_engine(SoundOutput::Recorded);
    auto good = sound_test::sine_ogg(44100, 1, 4410, 441);
    EXPECT_EQ(open_sound((folder / "missing.ogg").string(), "VOL,SYNC"), kNoSound);
    EXPECT_EQ(open_sound(folder.string(), "VOL,SYNC"), kNoSound);  // a folder
    EXPECT_EQ(open_sound(theme({}), "VOL,SYNC"), kNoSound);
    EXPECT_EQ(open_sound(theme(std::vector<unsigned char>(3000, 'x')), "VOL,SYNC"), kNoSound);
    // A genuine stream cut to an eighth of its bytes: it starts as real Ogg data, unlike the 3000
    // letters above, and must still be refused.
    EXPECT_EQ(open_sound(theme({good.begin(), good.begin() + good.size() / 8}), "VOL,SYNC"),
              kNoSound);
    loop_sound(kNoSound);
    loop_sound(0);
    loop_sound(7);  // names no sound
    EXPECT_TRUE(looping_sounds().empty());
    EXPECT_TRUE(take_pending_errors().empty());
}

TEST_F(SoundEngine, OpenedSoundsGetHandlesFromOneAndLoopOnce) {
    start_sound_engine(SoundOutput::Recorded);
    std::string path = good_theme();
    EXPECT_EQ(open_sound(path, "VOL,SYNC"), 1);
    // Opening the same path again gives a second handle rather than the first one back.
    EXPECT_EQ(open_sound(path, "VOL,SYNC"), 2);
    loop_sound(2);
    loop_sound(2);  // already looping
    EXPECT_EQ(looping_sounds(), std::vector<SoundHandle>{2});
    // A new engine starts from fresh state.
    start_sound_engine(SoundOutput::Recorded);
    EXPECT_TRUE(looping_sounds().empty());
    EXPECT_EQ(open_sound(path, "VOL,SYNC"), 1);
}

TEST_F(SoundEngine, DeviceWithoutAnOpenerOrADeviceIsOff) {
    // No opener is installed at this point, as TearDown clears it after each test. The second half
    // installs one that returns no device; both must end as if sound were off.
    start_sound_engine(SoundOutput::Device);
    EXPECT_FALSE(sound_is_on());
    install_audio_device_opener(&BufferDevice::open_none);
    start_sound_engine(SoundOutput::Device);
    EXPECT_FALSE(sound_is_on());
    EXPECT_EQ(open_sound(good_theme(), "VOL,SYNC"), kNoSound);
    EXPECT_EQ(held_by(440, 10), 0);
    EXPECT_EQ(sound_output_rate(), 0);
}

TEST_F(SoundEngine, DevicePlaysTheThemeAndTonesThroughTheMixer) {
    // The opener has to be in place before the engine starts, because starting is what opens the
    // device.
    install_audio_device_opener(&BufferDevice::open);
    start_sound_engine(SoundOutput::Device);
    ASSERT_TRUE(sound_is_on());
    ASSERT_NE(BufferDevice::mixer, nullptr);
    EXPECT_EQ(sound_output_rate(), 48000);

    std::vector<float> out(2 * 9600);
    BufferDevice::mixer->render(out.data(), 9600);
    EXPECT_EQ(sound_test::sounding_span(out).first, -1);  // silence before anything plays

    play_tone(880, 2);
    // 2 ticks are 109.9 ms or about 5275 frames, so the whole tone fits into the 9600 frames
    // rendered and its length can be measured. The tolerance of 0.1 ms is about 5 frames.
    BufferDevice::mixer->render(out.data(), 9600);
    auto [first, last] = sound_test::sounding_span(out);
    EXPECT_NEAR(1000.0 * (last - first) / 48000, 2000 / 18.2, 0.1);
    EXPECT_NEAR(
        sound_test::measured_frequency(sound_test::channel(out, 0, first, last - first), 48000),
        880, 5);

    SoundHandle theme_sound = open_sound(good_theme(), "VOL,SYNC");
    ASSERT_EQ(theme_sound, 1);
    loop_sound(theme_sound);
    BufferDevice::mixer->render(out.data(), 9600);
    // The theme is stored at 44100 Hz and rendered at 48000 Hz. Played without conversion it would
    // sound at 441 × 48000 / 44100 = 480 Hz, far outside the tolerance of 2.
    EXPECT_NEAR(sound_test::measured_frequency(sound_test::channel(out, 0, 100), 48000), 441, 2);

    shut_down_sound_engine();
    EXPECT_TRUE(BufferDevice::closed);  // faded out before it stopped
    EXPECT_FALSE(sound_is_on());
}

}  // namespace
}  // namespace platform
