// synth.hpp -- the theme's voices: each renders one note into a wrapping loop buffer.
#pragma once

#include <cstdint>

#include "theme.hpp"

namespace assets {

struct Note {
    std::size_t start;   // in samples from the start of the loop
    std::size_t length;  // held for this many samples, then released
    float frequency;
    float velocity;
    float pan;
};

float note_frequency(int midi);

void play_lead(LoopMixer& mix, const Note& note);
void play_bass(LoopMixer& mix, const Note& note);
void play_stab(LoopMixer& mix, const Note& note);
void play_chime(LoopMixer& mix, const Note& note);
void play_kick(LoopMixer& mix, std::size_t start, float velocity);
void play_snare(LoopMixer& mix, std::size_t start, float velocity);
void play_hat(LoopMixer& mix, std::size_t start, float velocity, bool open);

// Echo and reverb run over the loop as if it had already played once, so the effect's
// state at the start is exactly the state the loop's end leaves behind.
void add_echo(Loop& dry, Loop& wet, std::size_t left_delay, std::size_t right_delay, float feedback,
              float level);
void add_reverb(const Loop& send, Loop& out, float level);

}  // namespace assets
