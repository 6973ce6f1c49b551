// mixer.hpp -- the sound mix: looped Ogg Vorbis streams and the tone queue, rendered into a
// buffer.
//
// Pure code with no device behind it: the audio device's callback calls render(), tests call
// it directly. The program thread talks to the mixer only through loop() and queue_tone(),
// which hand their work over through lock-free slots, so render() never waits, never locks
// and never allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct stb_vorbis;

namespace platform {

// An Ogg Vorbis sound kept in memory, decoded frame by frame as it plays, over and over.
// The decoder works inside a buffer allocated when the sound is opened, so decoding never
// allocates.
class LoopedStream {
   public:
    // nullptr when the bytes do not decode.
    static std::unique_ptr<LoopedStream> open(std::vector<unsigned char> bytes);
    ~LoopedStream();
    LoopedStream(const LoopedStream&) = delete;
    LoopedStream& operator=(const LoopedStream&) = delete;

    int sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }

    // The next frame of the sound as a stereo pair (a mono sound on both sides); after the
    // last frame comes the first again.
    void next_frame(float& left, float& right);

    // How often the sound has started again from its beginning.
    std::uint64_t restarts() const { return restarts_; }

   private:
    LoopedStream() = default;
    bool decode_next_block();

    std::vector<unsigned char> bytes_;
    std::vector<char> decoder_memory_;
    stb_vorbis* decoder_ = nullptr;
    int sample_rate_ = 0;
    int channels_ = 0;
    float** block_ = nullptr;  // the decoder's output for the current block, per channel
    int block_length_ = 0;
    int block_position_ = 0;
    std::uint64_t restarts_ = 0;
};

class Mixer {
   public:
    static constexpr int kMaxLoops = 8;
    static constexpr int kToneCapacity = 1024;
    // Levels: the theme sits low enough that a tone is clearly heard over it, and the sum
    // passes a soft limiter, so nothing clips harshly.
    static constexpr float kLoopGain = 0.45f;
    static constexpr float kToneGain = 0.40f;
    static constexpr double kToneFadeSeconds = 0.001;    // at each end of a tone
    static constexpr double kLoopFadeInSeconds = 0.005;  // when a loop starts
    static constexpr double kFadeOutSeconds = 0.005;     // when the mixer is stopped

    explicit Mixer(int output_rate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int output_rate() const { return output_rate_; }

    // ---- Program thread ----
    // Starts a stream playing over and over. The stream must outlive the mixer and must not be
    // touched by the caller afterwards. False when all slots are taken.
    bool loop(LoopedStream* stream);
    // Queues a triangle tone behind the tones still playing. False when the queue is full.
    bool queue_tone(double frequency, double seconds);
    // Fades everything out over a few milliseconds; render() gives silence afterwards.
    void fade_out();
    bool faded_out() const { return faded_out_.load(std::memory_order_acquire); }

    // ---- Audio thread ----
    // Fills `frames` interleaved stereo frames.
    void render(float* interleaved_stereo, int frames);

   private:
    struct Tone {
        double frequency = 0;
        std::int64_t length = 0;  // in output frames
    };

    // A stream's resampler: a four-frame window of source frames around the read position.
    struct Voice {
        LoopedStream* stream = nullptr;
        double step = 1;      // source frames per output frame
        double fraction = 0;  // read position between window[1] and window[2]
        float window[4][2] = {};
        std::int64_t fade_in_left = 0;  // output frames until the voice plays at full level
    };

    void take_new_loops();
    void mix_voice(Voice& voice, float& left, float& right);
    float next_tone_sample();
    bool start_next_tone();

    int output_rate_;

    // Loops handed over by the program thread; the audio thread turns them into voices.
    std::array<std::atomic<LoopedStream*>, kMaxLoops> loop_slots_{};
    std::atomic<int> loops_posted_{0};
    int loops_taken_ = 0;                  // audio thread
    std::array<Voice, kMaxLoops> voices_;  // audio thread

    // The tone queue: a single-producer single-consumer ring.
    std::array<Tone, kToneCapacity> tones_;
    std::atomic<std::uint32_t> tone_head_{0};  // next tone to start, written by the audio thread
    std::atomic<std::uint32_t> tone_tail_{0};  // next free place, written by the program thread
    // The tone playing (audio thread).
    bool tone_playing_ = false;
    Tone tone_;
    std::int64_t tone_position_ = 0;
    double tone_phase_ = 0;
    std::int64_t tone_fade_ = 1;

    std::atomic<bool> fade_requested_{false};
    std::atomic<bool> faded_out_{false};
    std::int64_t fade_position_ = 0;  // audio thread
    std::int64_t fade_length_ = 1;
    std::int64_t loop_fade_in_length_ = 1;
};

// The soft limiter: unity up to a knee, then a smooth curve that never passes 1.
float soft_limit(float sample);

}  // namespace platform
