// clock.cpp -- the real clock: monotonic time, time of day and precise sleeping.
//
// The frame limiter aims at absolute deadlines; at 10,240 passes a second a pass lasts
// 97.7 µs, about the kernel's default timer slack. So the program thread asks for a slack of
// 1 ns, sleeps with clock_nanosleep to a point a little before the deadline, and spins only
// the last stretch, sized by the oversleep it has seen lately.
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

#include "real.hpp"

namespace platform::real {
namespace {

constexpr double kLeastSpin = 2e-6;  // spin margin bounds
constexpr double kMostSpin = 50e-6;
constexpr double kLearning = 1.0 / 16;  // weight of the newest oversleep

// The spin margin learnt from the oversleeps (the program thread is the one that sleeps
// with precision; the atomic keeps a second sleeper harmless).
std::atomic<double> spin_margin{20e-6};

timespec to_timespec(double seconds) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    if (t.tv_nsec >= 1000000000L) {
        ++t.tv_sec;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

// Learns how late the kernel wakes us: a margin of about the usual oversleep, at most 50 µs.
void learn_oversleep(double late) {
    double margin = spin_margin.load(std::memory_order_relaxed);
    double wanted = std::clamp(late, kLeastSpin, kMostSpin);
    spin_margin.store(margin + (wanted - margin) * kLearning, std::memory_order_relaxed);
}

}  // namespace

double monotonic_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double time_of_day_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleep_roughly_until(double deadline) {
    timespec target = to_timespec(deadline);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
    }
}

void sleep_until(double deadline) {
    double wake = deadline - spin_margin.load(std::memory_order_relaxed);
    if (wake > monotonic_now()) {
        sleep_roughly_until(wake);
        learn_oversleep(monotonic_now() - wake);
    }
    while (monotonic_now() < deadline) {
    }
}

void use_fine_timer_slack() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

}  // namespace platform::real
