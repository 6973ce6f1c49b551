// frame_limiter_bench.cpp -- how well limit_frame_rate holds each rate on the real clock.
//
// For each rate from 40 to 10,240 passes a second it runs the limiter for a few seconds with
// no work in the pass and prints the passes per second reached and the CPU time used per
// wall-clock second (user + system, from getrusage).
#include <sys/resource.h>

#include <cstdio>

#include "platform/backend.hpp"
#include "platform/real/real.hpp"
#include "platform/timing.hpp"

namespace {

using namespace platform;

// The real clock and sleep, and nothing of the window.
class ClockOnly final : public WindowlessBackend {
   public:
    double monotonic_now() override { return real::monotonic_now(); }
    double time_of_day_now() override { return real::time_of_day_now(); }
    void sleep_until(double deadline) override { real::sleep_until(deadline); }
    void sleep_roughly_until(double deadline) override { real::sleep_roughly_until(deadline); }
};

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Measure {
    double passes_per_second;
    double cpu_per_second;
};

Measure run_rate(int rate, double seconds) {
    limit_frame_rate(rate);  // the first pass sets the deadline going
    limit_frame_rate(rate);
    long passes = static_cast<long>(rate * seconds);
    double wall_start = real::monotonic_now();
    double cpu_start = cpu_seconds();
    for (long pass = 0; pass < passes; ++pass) limit_frame_rate(rate);
    double wall = real::monotonic_now() - wall_start;
    double cpu = cpu_seconds() - cpu_start;
    return {double(passes) / wall, cpu / wall};
}

}  // namespace

int main() {
    ClockOnly clock;
    install_backend(&clock);
    real::use_fine_timer_slack();  // as the runtime's program thread does
    std::printf("%8s %14s %9s %12s\n", "rate", "passes/s", "error %", "CPU s / s");
    for (int rate = 40; rate <= 10240; rate *= 2) {
        double seconds = rate < 160 ? 5.0 : 4.0;
        reset_timing();
        Measure m = run_rate(rate, seconds);
        std::printf("%8d %14.2f %+9.3f %12.4f\n", rate, m.passes_per_second,
                    100.0 * (m.passes_per_second - rate) / rate, m.cpu_per_second);
        std::fflush(stdout);
    }
    install_backend(nullptr);
    return 0;
}
