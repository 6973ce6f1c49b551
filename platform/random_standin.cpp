// random_standin.cpp -- stand-in for the core's random generator until it is merged.
#include "random.hpp"

namespace platform {
namespace {
std::uint32_t state = 0x50000;
}

void seed_random(float) {}
float random_value() {
    state = (state * 16598013u + 12820163u) & 0xFFFFFFu;
    return static_cast<float>(state) / 16777216.0f;
}
std::uint32_t random_state() { return state; }
void set_random_state(std::uint32_t value) { state = value; }

}  // namespace platform
