// synth.cpp -- oscillators, envelopes, drums and the loop-wrapping effects.
#include "synth.hpp"

#include <cmath>

namespace assets {
namespace {

// Renders notes and drum hits sample by sample into a loop buffer of fixed length, and adds echo
// and reverb to finished loops. Each voice works out its waveform and loudness and hands the
// result to LoopMixer::add, which wraps positions past the end, so a note's tail sounds over the
// loop's start. The effects go round the loop twice and keep the second lap, for the same seamless
// join. Snare and hat draw from one shared noise generator, so the order of the drum calls affects
// the sound.
constexpr float kTwoPi = 6.2831853f;
constexpr float kRate = float(kSampleRate);

// Softens the step of a naive waveform at a phase wrap (PolyBLEP), which keeps the pulse
// and saw voices free of harsh aliasing.
float blep(float t, float dt) {
    // Just after the wrap the correction climbs from -1 to 0; a quarter of the way into the step
    // it is -0.5625.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    // Just before the wrap it climbs from 0 to 1. Added to a jump from -1 to 1, both sides meet at
    // 0 instead of leaping.
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float pulse(float phase, float dt, float duty) {
    float v = phase < duty ? 1.0f : -1.0f;
    v += blep(phase, dt);
    // The falling edge lies at phase = duty, so the phase is shifted to make that point the wrap.
    // It is subtracted because this step goes down.
    v -= blep(std::fmod(phase + 1.0f - duty, 1.0f), dt);
    return v;
}

// The saw drops at the wrap, so the correction is subtracted here.
float saw(float phase, float dt) { return 2.0f * phase - 1.0f - blep(phase, dt); }

struct Envelope {
    float attack, decay, sustain, release;  // seconds, seconds, level, seconds

    float held(float t) const {
        if (t < attack) return t / attack;
        // With the lead's values, halfway through the decay at 0.066 s the level is 1 - 0.38 × 0.5
        // = 0.81.
        if (t < attack + decay) return 1.0f - (1.0f - sustain) * (t - attack) / decay;
        return sustain;
    }
    // The release starts from the level reached when the note ends, so a note cut off during
    // attack or decay does not jump. Halfway through the release a quarter of that level is left.
    // The release time must be above zero because it is a divisor.
    float at(float t, float length) const {
        if (t < length) return held(t);
        float r = (t - length) / release;
        return r >= 1.0f ? 0.0f : held(length) * (1.0f - r) * (1.0f - r);
    }
    std::size_t frames(std::size_t length) const {
        return length + std::size_t(release * kRate) + 1;
    }
};

// A fixed-seed generator for the drums' noise: the same tune on every build.
std::uint32_t noise_state = 0x9062u;
float noise() {
    noise_state = noise_state * 1664525u + 1013904223u;
    // The top 24 bits divided by 2^23 run from 0 to just under 2, which gives noise from -1 up to
    // just under 1.
    return float(noise_state >> 8) / float(1u << 23) - 1.0f;
}

}  // namespace

LoopMixer::LoopMixer(std::size_t frames) {
    loop_.left.assign(frames, 0.0f);
    loop_.right.assign(frames, 0.0f);
}

// Equal-power panning; a voice keeps its pan for a whole note, so the gains are worked out
// once per change of pan rather than for every sample.
void LoopMixer::add(std::size_t at, float sample, float pan) {
    if (pan != pan_) {
        // The pan from -1 to 1 becomes an angle from 0 to 90 degrees. The factor of root two makes
        // both gains 1 in the centre; at -1 the left gain is 1.41 and the right 0.
        float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
        pan_ = pan;
        left_gain_ = std::cos(angle) * 1.41421356f;
        right_gain_ = std::sin(angle) * 1.41421356f;
    }
    // In a loop of 1,411,200 frames, position 1,411,210 lands on frame 10. The loop must not be
    // empty, as its length is the divisor.
    std::size_t i = at % frames();
    loop_.left[i] += sample * left_gain_;
    loop_.right[i] += sample * right_gain_;
}

// Note 69 is 440 Hz and every 12 notes double it, so 81 gives 880 and 57 gives 220.
float note_frequency(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

void play_lead(LoopMixer& mix, const Note& note) {
    const Envelope env{0.006f, 0.12f, 0.62f, 0.12f};
    float phase = 0;
    float sub = 0;
    float smooth = 0;
    std::size_t frames = env.frames(note.length);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        // The vibrato fades in over the first quarter of a second and then sways the pitch by 0.4
        // percent either way.
        float vibrato = 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t) * std::min(t * 4.0f, 1.0f);
        float dt = note.frequency * vibrato / kRate;
        float raw = pulse(phase, dt, 0.3f) * 0.6f + std::sin(kTwoPi * sub) * 0.5f;
        // A simple low-pass filter: each sample moves 38 percent of the way to the raw value,
        // which rounds off the pulse's edges.
        smooth += (raw - smooth) * 0.38f;
        phase = std::fmod(phase + dt, 1.0f);
        // The sine an octave below needs its own phase; half of the wrapped main phase would jump
        // back in mid-cycle.
        sub = std::fmod(sub + dt * 0.5f, 1.0f);
        mix.add(note.start + i, smooth * env.at(t, float(note.length) / kRate) * note.velocity,
                note.pan);
    }
}

void play_bass(LoopMixer& mix, const Note& note) {
    const Envelope env{0.004f, 0.25f, 0.45f, 0.06f};
    float phase = 0;
    float smooth = 0;
    float dt = note.frequency / kRate;
    std::size_t frames = env.frames(note.length);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        // The triangle is -1 at phase 0, 0 at 0.25 and 1 at 0.5, then falls back the same way.
        float tri = 1.0f - 4.0f * std::fabs(phase - 0.5f);
        float raw = tri * 0.8f + saw(phase, dt) * 0.25f + std::sin(kTwoPi * phase) * 0.5f;
        smooth += (raw - smooth) * 0.2f;
        phase = std::fmod(phase + dt, 1.0f);
        mix.add(note.start + i, smooth * env.at(t, float(note.length) / kRate) * note.velocity,
                note.pan);
    }
}

void play_stab(LoopMixer& mix, const Note& note) {
    // The sustain level is 0, so a stab dies away by itself after 0.143 s even if the note is held
    // longer.
    const Envelope env{0.003f, 0.14f, 0.0f, 0.05f};
    std::size_t frames = env.frames(note.length);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float w = kTwoPi * note.frequency * t;
        float organ = std::sin(w) + 0.45f * std::sin(2 * w) + 0.22f * std::sin(3 * w) +
                      0.1f * std::sin(4 * w);
        mix.add(note.start + i, organ * env.at(t, float(note.length) / kRate) * note.velocity,
                note.pan);
    }
}

void play_chime(LoopMixer& mix, const Note& note) {
    // A chime rings for 0.6 s whatever the note's length.
    std::size_t frames = std::size_t(0.6f * kRate);
    for (std::size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float w = kTwoPi * note.frequency * t;
        float tone =
            std::sin(w) * std::exp(-t * 7.0f) + 0.3f * std::sin(3.01f * w) * std::exp(-t * 16.0f);
        float attack = std::min(t / 0.002f, 1.0f);
        // The exponential decay never quite reaches zero, so this straight fade takes out the rest
        // and avoids a click at the cut.
        float fade = 1.0f - float(i) / float(frames);
        mix.add(note.start + i, tone * attack * fade * note.velocity, note.pan);
    }
}

void play_kick(LoopMixer& mix, std::size_t start, float velocity) {
    std::size_t frames = std::size_t(0.32f * kRate);
    float phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float freq = 48.0f + 110.0f * std::exp(-t * 28.0f);
        // The pitch drops from 158 towards 48 Hz, so the phase is summed step by step; multiplying
        // the current frequency by the time would give a wrong pitch.
        phase += freq / kRate;
        float fade = 1.0f - float(i) / float(frames);
        float amp = std::exp(-t * 9.0f) * std::min(t / 0.001f, 1.0f) * fade;
        mix.add(start + i, std::sin(kTwoPi * phase) * amp * velocity, 0.0f);
    }
}

void play_snare(LoopMixer& mix, std::size_t start, float velocity) {
    std::size_t frames = std::size_t(0.22f * kRate);
    float low = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float n = noise();
        low += (n - low) * 0.5f;
        // Taking away part of the smoothed noise thins its low end and leaves the rattle.
        float rattle = (n - low * 0.6f) * std::exp(-t * 18.0f);
        float body = std::sin(kTwoPi * 185.0f * t) * std::exp(-t * 30.0f);
        float fade = 1.0f - float(i) / float(frames);
        mix.add(start + i, (rattle * 0.55f + body * 0.5f) * fade * velocity, -0.1f);
    }
}

void play_hat(LoopMixer& mix, std::size_t start, float velocity, bool open) {
    float decay = open ? 9.0f : 60.0f;
    std::size_t frames = std::size_t((open ? 0.3f : 0.06f) * kRate);
    float previous = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        float t = float(i) / kRate;
        float n = noise();
        float high = n - previous;  // a first difference keeps only the hiss
        previous = n;
        float fade = 1.0f - float(i) / float(frames);
        mix.add(start + i, high * std::exp(-t * decay) * fade * velocity * 0.25f, 0.35f);
    }
}

namespace {

// Runs a feedback effect twice around the loop and keeps the second lap.
template <typename Step>
void run_warm(std::size_t frames, Step step) {
    // The first lap only fills the effect's delay lines with the loop's own tail; the second
    // starts from that state and is written out.
    for (int lap = 0; lap < 2; ++lap)
        for (std::size_t i = 0; i < frames; ++i) step(i, lap == 1);
}

struct Comb {
    std::vector<float> line;
    std::size_t at = 0;
    float damped = 0;
    float process(float x, float feedback, float damping) {
        // The oldest sample is read before its place is overwritten, so the delay equals the
        // length of the line, which must not be zero.
        float y = line[at];
        damped = y + (damped - y) * damping;
        line[at] = x + damped * feedback;
        at = (at + 1) % line.size();
        return y;
    }
};

struct Allpass {
    std::vector<float> line;
    std::size_t at = 0;
    float process(float x) {
        float delayed = line[at];
        // A single input of 1 comes out as -0.5 at once, then as 1, 0.5, 0.25 and so on, one line
        // length apart, which thickens the comb echoes.
        float y = delayed - 0.5f * x;
        line[at] = x + 0.5f * delayed;
        at = (at + 1) % line.size();
        return y;
    }
};

void reverb_channel(const std::vector<float>& in, std::vector<float>& out, std::size_t spread,
                    float level) {
    std::vector<Comb> combs;
    for (std::size_t n : {1557u, 1617u, 1491u, 1422u, 1277u, 1356u})
        combs.push_back({std::vector<float>(n + spread, 0.0f)});
    std::vector<Allpass> passes;
    for (std::size_t n : {556u, 441u, 341u})
        passes.push_back({std::vector<float>(n + spread, 0.0f)});
    run_warm(in.size(), [&](std::size_t i, bool keep) {
        // With a feedback of 0.8 a comb builds a steady input up to five times its level, and the
        // factor 0.2 brings that back to one.
        float x = in[i] * 0.2f;
        float sum = 0;
        // The combs all get the same input and are summed, while the allpasses run one after
        // another on that sum.
        for (Comb& c : combs) sum += c.process(x, 0.8f, 0.25f);
        for (Allpass& a : passes) sum = a.process(sum);
        if (keep) out[i] += sum * level;
    });
}

void echo_channel(const std::vector<float>& in, std::vector<float>& out, std::size_t delay,
                  float feedback, float level) {
    std::vector<float> line(delay, 0.0f);
    std::size_t at = 0;
    float tone = 0;
    run_warm(in.size(), [&](std::size_t i, bool keep) {
        float delayed = line[at];
        tone += (delayed - tone) * 0.5f;
        // Only the fed-back signal is smoothed, so each repeat is duller than the last. With
        // feedback 0.35 and level 0.22 the first echo is at 0.22 and the second at about 0.077.
        line[at] = in[i] + tone * feedback;
        at = (at + 1) % delay;
        if (keep) out[i] += delayed * level;
    });
}

}  // namespace

// The echo is added to what wet already holds, and dry is only read.
void add_echo(Loop& dry, Loop& wet, std::size_t left_delay, std::size_t right_delay, float feedback,
              float level) {
    echo_channel(dry.left, wet.left, left_delay, feedback, level);
    echo_channel(dry.right, wet.right, right_delay, feedback, level);
}

void add_reverb(const Loop& send, Loop& out, float level) {
    reverb_channel(send.left, out.left, 0, level);
    // The right channel's delay lines are 23 samples longer, so the two sides ring differently and
    // the reverb sounds wide.
    reverb_channel(send.right, out.right, 23, level);
}

}  // namespace assets
