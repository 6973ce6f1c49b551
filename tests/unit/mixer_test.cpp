// mixer_test.cpp -- the mix rendered into buffers: tones, the looped stream, levels, fade-out.
#include "platform/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sound_test_support.hpp"

namespace platform {
namespace {

using sound_test::channel;
using sound_test::measured_frequency;
using sound_test::sounding_span;

constexpr int kRate = 48000;
constexpr double kTick = 1 / 18.2;

std::vector<float> render(Mixer& mixer, long frames) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    mixer.render(out.data(), static_cast<int>(frames));
    return out;
}

double ms(long frames) { return 1000.0 * static_cast<double>(frames) / kRate; }

TEST(MixerTone, HasItsPitchAndLength) {
    struct Case {
        double frequency, ticks, length_ms;
    };
    for (Case c :
         {Case{880, 0.4, 21.98}, Case{900, 5, 274.7}, Case{550, 0.1, 5.49}, Case{37, 20, 1098.9}}) {
        SCOPED_TRACE(c.frequency);
        Mixer mixer(kRate);
        ASSERT_TRUE(mixer.queue_tone(c.frequency, c.ticks * kTick));
        auto out = render(mixer, kRate * 2);
        auto [first, last] = sounding_span(out);
        EXPECT_LE(first, 1);  // it starts with the very next render
        EXPECT_NEAR(ms(last - first), c.length_ms, 0.1);
        auto left = channel(out, 0, first, last - first);
        EXPECT_NEAR(measured_frequency(left, kRate), c.frequency, c.frequency * 0.01);
        EXPECT_EQ(left, channel(out, 1, first, last - first));  // the same on both sides
    }
}

TEST(MixerTone, IsATriangleWithSoftEnds) {
    Mixer mixer(kRate);
    mixer.queue_tone(440, 0.2);
    auto left = channel(render(mixer, kRate / 4), 0);
    float peak = 0;
    double largest_step = 0;
    for (std::size_t i = 1; i < left.size(); ++i) {
        peak = std::max(peak, std::fabs(left[i]));
        largest_step = std::max(largest_step, std::fabs(double(left[i]) - left[i - 1]));
    }
    EXPECT_NEAR(peak, Mixer::kToneGain, 0.01);
    // A triangle moves by 4 * amplitude * f / rate per sample; the fades at its ends add a
    // little to that, where a click would jump by a good part of the amplitude.
    EXPECT_LE(largest_step, 4 * Mixer::kToneGain * 440.0 / kRate * 1.5);
    EXPECT_LT(std::fabs(left.front()), 0.01);
    // Half way between peak and zero the wave is at half its peak: a straight-sided triangle.
    std::size_t eighth = static_cast<std::size_t>(kRate / 440.0 / 8 + 0.5) + 2 * kRate / 440;
    EXPECT_NEAR(left[eighth], Mixer::kToneGain / 2, 0.02);
}

TEST(MixerTone, QueuedTonesFollowEachOtherWithoutAGap) {
    Mixer mixer(kRate);
    mixer.queue_tone(440, 2 * kTick);
    auto out = render(mixer, 1000);  // the first tone is playing when the second is queued
    mixer.queue_tone(880, 2 * kTick);
    mixer.queue_tone(660, 0);  // a tone of no length takes no time
    mixer.queue_tone(330, 1 * kTick);
    auto rest = render(mixer, kRate);
    out.insert(out.end(), rest.begin(), rest.end());

    long length = std::lround(2 * kTick * kRate);
    auto [first, last] = sounding_span(out);
    EXPECT_EQ(first, 1);  // the triangle starts at 0
    EXPECT_NEAR(last, 2 * length + std::lround(kTick * kRate), 2);
    EXPECT_NEAR(measured_frequency(channel(out, 0, 0, length), kRate), 440, 5);
    EXPECT_NEAR(measured_frequency(channel(out, 0, length, length), kRate), 880, 9);
    EXPECT_NEAR(measured_frequency(channel(out, 0, 2 * length, length / 2), kRate), 330, 4);
    // No silent stretch inside the run of tones.
    int quiet = 0, longest_quiet = 0;
    for (long f = first; f < last; ++f) {
        quiet = std::fabs(out[2 * f]) < 1e-3f ? quiet + 1 : 0;
        longest_quiet = std::max(longest_quiet, quiet);
    }
    EXPECT_LE(longest_quiet, 2);
}

TEST(MixerTone, AToneAboveHalfTheRateKeepsItsLengthInSilence) {
    Mixer mixer(kRate);
    mixer.queue_tone(30000, 1 * kTick);
    mixer.queue_tone(1000, 1 * kTick);
    auto out = render(mixer, kRate / 4);
    auto [first, last] = sounding_span(out);
    EXPECT_NEAR(first, std::lround(kTick * kRate), 2);
    EXPECT_NEAR(ms(last - first), 1000 * kTick, 0.1);
}

TEST(MixerTone, AFullQueueRefusesMore) {
    Mixer mixer(kRate);
    for (int i = 0; i < Mixer::kToneCapacity; ++i) ASSERT_TRUE(mixer.queue_tone(440, 0.001));
    EXPECT_FALSE(mixer.queue_tone(440, 0.001));
    render(mixer, 100);  // the first tone starts and leaves the queue
    EXPECT_TRUE(mixer.queue_tone(440, 0.001));
}

TEST(SoftLimit, PassesQuietSamplesAndBoundsLoudOnes) {
    for (float x : {0.0f, 0.3f, -0.5f, 0.75f}) EXPECT_FLOAT_EQ(soft_limit(x), x);
    float previous = 0;
    for (float x = 0.76f; x < 1.6f; x += 0.01f) {
        float y = soft_limit(x);
        EXPECT_GT(y, previous);
        EXPECT_LT(y, 1.0f);
        EXPECT_FLOAT_EQ(soft_limit(-x), -y);
        previous = y;
    }
    EXPECT_LE(soft_limit(100.0f), 1.0f);
}

TEST(LoopedStream, RefusesWhatDoesNotDecode) {
    auto good = sound_test::sine_ogg(44100, 1, 4410, 441);
    std::vector<unsigned char> truncated(good.begin(), good.begin() + 60);
    std::vector<unsigned char> garbage(5000, 0x5a);
    std::vector<unsigned char> not_vorbis{'O', 'g', 'g', 'S', 0, 2, 0, 0};
    EXPECT_EQ(LoopedStream::open({}), nullptr);
    EXPECT_EQ(LoopedStream::open(truncated), nullptr);
    EXPECT_EQ(LoopedStream::open(garbage), nullptr);
    EXPECT_EQ(LoopedStream::open(not_vorbis), nullptr);
    auto stream = LoopedStream::open(good);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->sample_rate(), 44100);
    EXPECT_EQ(stream->channels(), 1);
}

// A 441 Hz sine of exactly 441 periods at 44.1 kHz: played over and over it is one endless
// sine, so any gap or jump at the loop point shows in the resampled 48 kHz output.
class LoopedSine : public ::testing::Test {
   protected:
    static constexpr double kHertz = 441;
    static constexpr float kAmplitude = 0.5f;
    std::unique_ptr<LoopedStream> stream =
        LoopedStream::open(sound_test::sine_ogg(44100, 2, 44100, kHertz, kAmplitude));
};

TEST_F(LoopedSine, WrapsWithoutAGapOrAJump) {
    ASSERT_NE(stream, nullptr);
    Mixer mixer(kRate);
    ASSERT_TRUE(mixer.loop(stream.get()));
    std::vector<float> out;
    for (int block = 0; block < 3 * kRate / 480 + 50; ++block) {  // odd-sized device blocks
        auto part = render(mixer, 480 + block % 7);
        out.insert(out.end(), part.begin(), part.end());
    }
    ASSERT_GE(stream->restarts(), 3u);
    auto left = channel(out, 0, 100);  // past the fade-in at the start
    // Every period lasts 48000 / 441 output frames, across the loop points too.
    auto crossings = sound_test::rising_crossings(left);
    ASSERT_GT(crossings.size(), 3 * kHertz);
    double period = kRate / kHertz;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        ASSERT_NEAR(crossings[i] - crossings[i - 1], period, 0.5) << "period " << i;
    // No sample jumps further than the sine's steepest slope allows.
    double slope = 2 * M_PI * kHertz / kRate * kAmplitude * Mixer::kLoopGain;
    for (std::size_t i = 1; i < left.size(); ++i)
        ASSERT_LE(std::fabs(double(left[i]) - left[i - 1]), slope * 1.15) << "frame " << i;
}

// A tune made to loop starts where its end leaves off, seldom at zero. A cosine starts at its
// peak: the first frames out of the mixer must still rise from silence without a jump.
TEST(LoopedStream, FadesInFromSilenceWhenItStarts) {
    constexpr double kHertz = 441;
    constexpr float kAmplitude = 0.5f;
    auto stream = LoopedStream::open(sound_test::encode_ogg(44100, 1, 44100, [](long frame, int) {
        return kAmplitude * static_cast<float>(std::cos(2 * M_PI * kHertz * frame / 44100));
    }));
    ASSERT_NE(stream, nullptr);
    Mixer mixer(kRate);
    mixer.loop(stream.get());
    auto left = channel(render(mixer, kRate / 10), 0);
    left.insert(left.begin(), 0.0f);  // the silence before the loop started
    double slope = 2 * M_PI * kHertz / kRate * kAmplitude * Mixer::kLoopGain;
    for (std::size_t i = 1; i < left.size(); ++i)
        ASSERT_LE(std::fabs(double(left[i]) - left[i - 1]), slope * 1.15) << "frame " << i;
    // Once faded in, it plays at its full level.
    float peak = *std::max_element(left.begin() + kRate / 20, left.end());
    EXPECT_NEAR(peak, kAmplitude * Mixer::kLoopGain, 0.02);
}

TEST(LoopedStream, KeepsItsChannelsApart) {
    auto stream = LoopedStream::open(sound_test::encode_ogg(48000, 2, 48000, [](long frame, int c) {
        return c == 0 ? 0.5f * static_cast<float>(std::sin(2 * M_PI * 500 * frame / 48000)) : 0.0f;
    }));
    ASSERT_NE(stream, nullptr);
    Mixer mixer(kRate);
    mixer.loop(stream.get());
    auto out = render(mixer, kRate / 2);
    double left = 0, right = 0;
    for (std::size_t f = 0; f < out.size() / 2; ++f) {
        left += out[2 * f] * out[2 * f];
        right += out[2 * f + 1] * out[2 * f + 1];
    }
    EXPECT_GT(left, 100 * right);
    EXPECT_NEAR(measured_frequency(channel(out, 0, 1000), kRate), 500, 2);
}

TEST(MixerLevels, AToneStandsOutOverALoudThemeAndNothingClips) {
    auto loud = sound_test::sine_ogg(48000, 2, 48000, 300, 1.0f);
    auto theme_alone = LoopedStream::open(loud);
    auto theme_under_tone = LoopedStream::open(loud);
    ASSERT_TRUE(theme_alone && theme_under_tone);
    Mixer plain(kRate), with_tone(kRate);
    plain.loop(theme_alone.get());
    with_tone.loop(theme_under_tone.get());
    with_tone.queue_tone(880, 0.2);
    auto a = render(plain, kRate / 4), b = render(with_tone, kRate / 4);
    double theme_power = 0, tone_power = 0;
    float peak = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        theme_power += a[i] * a[i];
        tone_power += (b[i] - a[i]) * (b[i] - a[i]);
        peak = std::max(peak, std::fabs(b[i]));
    }
    EXPECT_LT(peak, 1.0f);
    // Against a full-scale theme the tone still carries a good share of the power.
    EXPECT_GT(tone_power, 0.25 * theme_power);
}

TEST(MixerFadeOut, EndsInSilenceWithinAFewMilliseconds) {
    auto stream = LoopedStream::open(sound_test::sine_ogg(48000, 1, 48000, 200, 0.9f));
    ASSERT_NE(stream, nullptr);
    Mixer mixer(kRate);
    mixer.loop(stream.get());
    mixer.queue_tone(880, 1.0);
    render(mixer, 4800);
    mixer.fade_out();
    EXPECT_FALSE(mixer.faded_out());
    auto fade = render(mixer, std::lround(Mixer::kFadeOutSeconds * kRate) + 1);
    EXPECT_TRUE(mixer.faded_out());
    EXPECT_FLOAT_EQ(fade[fade.size() - 2], 0.0f);
    auto after = render(mixer, 1000);
    for (float s : after) ASSERT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace platform
