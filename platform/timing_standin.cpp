// timing_standin.cpp -- program_wait until the timing module is merged.
#include <algorithm>

#include "backend.hpp"
#include "events.hpp"
#include "timing.hpp"

namespace platform {

void program_wait(double seconds) {
    constexpr double kSlice = 0.009;
    double deadline = backend().monotonic_now() + seconds;
    for (double now = backend().monotonic_now(); now < deadline; now = backend().monotonic_now()) {
        backend().sleep_until(std::min(deadline, now + kSlice));
        statement_boundary();
    }
}

}  // namespace platform
