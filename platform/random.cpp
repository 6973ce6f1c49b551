// random.cpp -- the 24-bit linear congruential generator and its seeding.
#include "random.hpp"

#include <bit>

#include "events.hpp"

namespace platform {
namespace {

constexpr std::uint32_t kStartState = 0x50000;
constexpr std::uint64_t kMultiplier = 16598013;
constexpr std::uint64_t kIncrement = 12820163;
constexpr std::uint32_t kStateMask = 0xFFFFFF;  // the state is 24 bits wide

std::uint32_t state = kStartState;  // program thread only

}  // namespace

void seed_random(float seed) {
    auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(seed));
    auto w = static_cast<std::uint32_t>(bits >> 32);
    state = (state & 0xFF) | (((w ^ (w >> 16)) & 0xFFFF) << 8);
    statement_boundary();
}

float random_value() {
    state = static_cast<std::uint32_t>((state * kMultiplier + kIncrement) & kStateMask);
    float value = static_cast<float>(state) / 16777216.0f;
    statement_boundary();
    return value;
}

std::uint32_t random_state() { return state; }
void set_random_state(std::uint32_t new_state) { state = new_state & kStateMask; }

}  // namespace platform
