// random.hpp -- the reproducible 24-bit generator.
//
// state = (state × 16598013 + 12820163) mod 2^24, starting at 0x50000; each value is the new
// state / 2^24, in [0, 1). Seeded once from the clock, so a run can be replayed from its seed.
#pragma once

#include <cstdint>

namespace platform {

// Puts (w xor (w >> 16)) mod 65536 into bits 8 to 23 of the state, w being the upper 32 bits
// of the seed's 64-bit IEEE double form; bits 0 to 7 stay.
void seed_random(float seed);

// The next value, state / 2^24 (exact in a float).
float random_value();

// For tests: the raw state, and setting it (0x50000 is the start state).
std::uint32_t random_state();
void set_random_state(std::uint32_t state);

}  // namespace platform
