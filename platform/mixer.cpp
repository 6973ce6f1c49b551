// mixer.cpp -- looped Vorbis streams and the triangle-tone queue, mixed into a buffer.
#include "mixer.hpp"

#include <algorithm>
#include <cmath>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace platform {

// ---- LoopedStream ----

namespace {

// stb_vorbis cannot say how much memory a stream needs before it has opened it, so opening
// tries growing buffers until one is large enough.
constexpr int kFirstDecoderMemory = 256 * 1024;
// Sizes double from 256 KiB, so at most seven are tried, the last being exactly this one.
constexpr int kLargestDecoderMemory = 16 * 1024 * 1024;

// The decoder keeps working inside `memory` and reads from `bytes` without copying them, so both
// must stay in place, unresized, for as long as it lives. On failure `memory` is emptied and the
// result is null.
stb_vorbis* open_in_memory(const std::vector<unsigned char>& bytes, std::vector<char>& memory) {
    for (int size = kFirstDecoderMemory; size <= kLargestDecoderMemory; size *= 2) {
        memory.assign(static_cast<std::size_t>(size), 0);
        stb_vorbis_alloc alloc{memory.data(), size};
        int error = 0;
        stb_vorbis* decoder =
            stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, &alloc);
        if (decoder != nullptr) return decoder;
        // Only a lack of memory can be cured by a larger buffer; any other error would just come
        // back.
        if (error != VORBIS_outofmem) break;
    }
    memory.clear();
    return nullptr;
}

}  // namespace

std::unique_ptr<LoopedStream> LoopedStream::open(std::vector<unsigned char> bytes) {
    if (bytes.empty()) return nullptr;
    std::unique_ptr<LoopedStream> stream(new LoopedStream);
    // The bytes move into the stream before the decoder opens, because the decoder holds pointers
    // into them. On each later failure the unique_ptr destroys the stream, which closes a decoder
    // already opened.
    stream->bytes_ = std::move(bytes);
    stream->decoder_ = open_in_memory(stream->bytes_, stream->decoder_memory_);
    if (stream->decoder_ == nullptr) return nullptr;
    stb_vorbis_info info = stb_vorbis_get_info(stream->decoder_);
    stream->sample_rate_ = static_cast<int>(info.sample_rate);
    stream->channels_ = info.channels;
    if (stream->sample_rate_ <= 0 || stream->channels_ <= 0) return nullptr;
    // It must give sound, not just headers: decode the first block now.
    if (!stream->decode_next_block()) return nullptr;
    return stream;
}

LoopedStream::~LoopedStream() {
    // The decoder lives in decoder_memory_; closing it frees nothing of its own.
    if (decoder_ != nullptr) stb_vorbis_close(decoder_);
}

bool LoopedStream::decode_next_block() {
    // A block can be empty (the first packet of a stream gives none); a few tries find sound.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // block_ is pointed at the decoder's own channel buffers, which stay valid only until the
        // next decoding call, so a block has to be used up before another is fetched.
        int length = stb_vorbis_get_frame_float(decoder_, nullptr, &block_);
        if (length > 0) {
            block_length_ = length;
            block_position_ = 0;
            return true;
        }
    }
    // An empty block makes the next call of next_frame try decoding again.
    block_length_ = 0;
    block_position_ = 0;
    return false;
}

// Hands out one stereo frame per call, decoding a block only when the last is used up. Mono goes
// to both sides, and channels beyond the second are ignored. If even the restarted stream gives
// nothing, the frame is silent.
void LoopedStream::next_frame(float& left, float& right) {
    if (block_position_ >= block_length_ && !decode_next_block()) {
        // The end of the stream: on from its beginning, with no gap.
        stb_vorbis_seek_start(decoder_);
        ++restarts_;
        if (!decode_next_block()) {
            left = right = 0;
            return;
        }
    }
    left = block_[0][block_position_];
    right = channels_ > 1 ? block_[1][block_position_] : left;
    ++block_position_;
}

// ---- Mixer ----

float soft_limit(float sample) {
    constexpr float kKnee = 0.75f;
    float magnitude = std::fabs(sample);
    if (magnitude <= kKnee) return sample;
    float over = (magnitude - kKnee) / (1 - kKnee);
    // The curve leaves the knee with slope 1, so there is no kink, and flattens towards 1: an
    // input of 1.0 gives 0.75 + 0.25 * tanh(1), about 0.94.
    float limited = kKnee + (1 - kKnee) * std::tanh(over);
    return std::copysign(limited, sample);
}

Mixer::Mixer(int output_rate) : output_rate_(output_rate > 0 ? output_rate : 48000) {
    for (auto& slot : loop_slots_) slot.store(nullptr, std::memory_order_relaxed);
    // Both fades last at least one frame because their lengths are used as divisors.
    fade_length_ = std::max<std::int64_t>(1, std::llround(kFadeOutSeconds * output_rate_));
    loop_fade_in_length_ =
        std::max<std::int64_t>(1, std::llround(kLoopFadeInSeconds * output_rate_));
}

bool Mixer::loop(LoopedStream* stream) {
    int posted = loops_posted_.load(std::memory_order_relaxed);
    if (stream == nullptr || posted >= kMaxLoops) return false;
    loop_slots_[posted].store(stream, std::memory_order_relaxed);
    // The release store publishes the slot written just before it; take_new_loops acquires the
    // count, so it never sees a count that covers an unfilled slot.
    loops_posted_.store(posted + 1, std::memory_order_release);
    return true;
}

bool Mixer::queue_tone(double frequency, double seconds) {
    std::uint32_t tail = tone_tail_.load(std::memory_order_relaxed);
    std::uint32_t head = tone_head_.load(std::memory_order_acquire);
    // Head and tail run on without being reduced to an index, and their unsigned difference is the
    // number of waiting tones even after tail has wrapped past zero.
    if (tail - head >= kToneCapacity) return false;
    Tone& tone = tones_[tail % kToneCapacity];
    tone.frequency = frequency;
    constexpr double kLongestTone = 24 * 3600.0;
    // The length is in output frames: 0.5 seconds at 48000 gives 24000. Zero or negative seconds
    // give 0, which start_next_tone skips.
    tone.length = std::llround(std::clamp(seconds, 0.0, kLongestTone) * output_rate_);
    tone_tail_.store(tail + 1, std::memory_order_release);
    return true;
}

void Mixer::fade_out() { fade_requested_.store(true, std::memory_order_release); }

void Mixer::take_new_loops() {
    int posted = loops_posted_.load(std::memory_order_acquire);
    for (; loops_taken_ < posted; ++loops_taken_) {
        Voice& voice = voices_[loops_taken_];
        voice.stream = loop_slots_[loops_taken_].load(std::memory_order_relaxed);
        // Stream frames to advance per output frame: a 44100 stream at an output rate of 48000
        // steps by 0.91875.
        voice.step = static_cast<double>(voice.stream->sample_rate()) / output_rate_;
        voice.fraction = 0;
        // A tune made to loop rarely starts at zero: fading it in keeps its start from clicking.
        voice.fade_in_left = loop_fade_in_length_;
        // The window starts with silence before the first frame.
        voice.window[0][0] = voice.window[0][1] = 0;
        // Sound is interpolated between window[1] and window[2], so the frames on either side must
        // be loaded too.
        for (int i = 1; i < 4; ++i)
            voice.stream->next_frame(voice.window[i][0], voice.window[i][1]);
    }
}

namespace {

// Catmull-Rom interpolation between p1 and p2 at t in [0, 1).
float interpolate(float p0, float p1, float p2, float p3, float t) {
    // Gives p1 at t = 0 and approaches p2 as t nears 1, so neighbouring segments join. The curve
    // can overshoot its inputs.
    return p1 + 0.5f * t *
                    (p2 - p0 + t * (2 * p0 - 5 * p1 + 4 * p2 - p3 + t * (3 * (p1 - p2) + p3 - p0)));
}

// A triangle wave of amplitude 1 that starts at 0 rising, for a phase in [0, 1).
float triangle(double phase) {
    // The pieces meet at the peaks: phase 0.25 gives 1, 0.5 gives 0 and 0.75 gives -1.
    if (phase < 0.25) return static_cast<float>(4 * phase);
    if (phase < 0.75) return static_cast<float>(2 - 4 * phase);
    return static_cast<float>(4 * phase - 4);
}

}  // namespace

void Mixer::mix_voice(Voice& voice, float& left, float& right) {
    auto t = static_cast<float>(voice.fraction);
    const auto& w = voice.window;
    float gain = 1;
    if (voice.fade_in_left > 0) {
        // The first frame has gain 0 and the last faded one 1 - 1/length, after which the gain
        // stays 1.
        gain =
            1 - static_cast<float>(voice.fade_in_left) / static_cast<float>(loop_fade_in_length_);
        --voice.fade_in_left;
    }
    left += gain * interpolate(w[0][0], w[1][0], w[2][0], w[3][0], t);
    right += gain * interpolate(w[0][1], w[1][1], w[2][1], w[3][1], t);
    voice.fraction += voice.step;
    // A loop, since a stream faster than the output can pass several frames at once: 96000 into
    // 48000 steps by 2 and shifts the window twice.
    while (voice.fraction >= 1) {
        voice.fraction -= 1;
        for (int i = 0; i < 3; ++i) {
            voice.window[i][0] = voice.window[i + 1][0];
            voice.window[i][1] = voice.window[i + 1][1];
        }
        voice.stream->next_frame(voice.window[3][0], voice.window[3][1]);
    }
}

bool Mixer::start_next_tone() {
    std::uint32_t head = tone_head_.load(std::memory_order_relaxed);
    std::uint32_t tail = tone_tail_.load(std::memory_order_acquire);
    while (head != tail) {
        // The tone is copied out before head is stored, because queue_tone may reuse the slot as
        // soon as it sees the new head.
        tone_ = tones_[head % kToneCapacity];
        ++head;
        if (tone_.length > 0) {
            tone_head_.store(head, std::memory_order_release);
            tone_playing_ = true;
            tone_position_ = 0;
            tone_phase_ = 0;
            std::int64_t fade = std::llround(kToneFadeSeconds * output_rate_);
            // The fade takes at most a quarter of the tone, so the rise and fall of a short one
            // cannot overlap: 100 frames allow 25.
            tone_fade_ =
                std::clamp<std::int64_t>(fade, 1, std::max<std::int64_t>(1, tone_.length / 4));
            return true;
        }
    }
    // Gives back the slots of skipped zero-length tones although nothing plays.
    tone_head_.store(head, std::memory_order_release);
    return false;
}

float Mixer::next_tone_sample() {
    if (!tone_playing_ && !start_next_tone()) return 0;
    // Above half the output rate a tone cannot be sampled; it keeps its length in silence.
    float sample = 0;
    if (tone_.frequency < output_rate_ / 2.0) sample = triangle(tone_phase_);
    std::int64_t from_end = tone_.length - tone_position_;
    // Counts frames from the nearer end, starting at 1 on both the first and the last frame. With
    // a fade of 4 the gains run 1/4, 2/4, 3/4, then full, and mirror that at the end.
    std::int64_t edge = std::min(tone_position_ + 1, from_end);
    if (edge < tone_fade_) sample *= static_cast<float>(edge) / static_cast<float>(tone_fade_);
    tone_phase_ += tone_.frequency / output_rate_;
    // Keeps the phase in [0, 1), the range triangle expects.
    tone_phase_ -= std::floor(tone_phase_);
    if (++tone_position_ >= tone_.length) tone_playing_ = false;
    return sample;
}

// Writes interleaved left and right samples, so `out` must hold 2 * frames floats. Once the
// fade-out has finished, each call only fills in silence and leaves streams and tones untouched.
void Mixer::render(float* out, int frames) {
    if (faded_out_.load(std::memory_order_relaxed)) {
        std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
        return;
    }
    take_new_loops();
    // Read once per call, so a fade begins at a buffer's first frame.
    bool fading = fade_requested_.load(std::memory_order_acquire);
    for (int frame = 0; frame < frames; ++frame) {
        float left = 0, right = 0;
        for (int v = 0; v < loops_taken_; ++v) mix_voice(voices_[v], left, right);
        left *= kLoopGain;
        right *= kLoopGain;
        float tone = kToneGain * next_tone_sample();
        // Limiting follows the sum, since loops and tone together can exceed the range that each
        // keeps to alone.
        left = soft_limit(left + tone);
        right = soft_limit(right + tone);
        if (fading) {
            float gain = 1 - static_cast<float>(fade_position_) / static_cast<float>(fade_length_);
            // The fade may end inside a buffer; the clamp keeps the remaining frames at 0 instead
            // of letting the gain go negative.
            gain = std::max(0.0f, gain);
            left *= gain;
            right *= gain;
            ++fade_position_;
        }
        out[2 * frame] = left;
        out[2 * frame + 1] = right;
    }
    if (fading && fade_position_ >= fade_length_) faded_out_.store(true, std::memory_order_release);
}

}  // namespace platform
