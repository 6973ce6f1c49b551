// timing.cpp -- the clock, the frame limiter and the periodic timer.
//
// All waiting goes through the backend's sleep_until, so the same code runs on the steady
// clock and on the headless virtual clock. The timer's due rules live here; a thread (or the
// virtual clock) calls check_timer about every millisecond, and the program thread runs the
// handler at its next event poll.
#include "timing.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "backend.hpp"
#include "errors.hpp"
#include "events.hpp"

namespace platform {
namespace {

constexpr double kTicksPerSecond = 18.2;
constexpr long long kTicksPerDay = 1572480;  // 86,400 s × 18.2, a whole number
constexpr double kSliceSeconds = 0.009;      // the longest sleep between two event polls
constexpr double kTimerOff = 1e12;           // "never" for next_timer_check
// How late a wake may come and still count as a late wake, not a caller fallen behind.
constexpr double kOversleepAllowance = 0.004;

// The frame limiter's deadline; only the program thread touches it.
struct Limiter {
    bool started = false;
    double deadline = 0;
};
Limiter limiter;

// The periodic timer, shared between the program thread and the timer thread.
struct Timer {
    TimerHandler handler = nullptr;
    double interval = 1.0;
    bool on = false;
    bool noted = false;  // the first check after binding has noted the time
    double last_due = 0;
    bool pending = false;  // a tick is due and not yet handled
    bool running = false;  // the handler runs now
    std::uint64_t changes = 0;
};
std::mutex timer_mutex;
std::condition_variable timer_changed;
Timer timer;

void note_timer_change(std::unique_lock<std::mutex>& lock) {
    ++timer.changes;
    lock.unlock();
    timer_changed.notify_all();
}

// Sleeps until `until` in slices of at most 9 ms, polling events after each slice; only the
// last slice has to end closely.
void wait_in_slices(double until) {
    for (;;) {
        double now = backend().monotonic_now();
        if (now >= until) return;
        double slice_end = std::min(until, now + kSliceSeconds);
        if (slice_end < until) {
            backend().sleep_roughly_until(slice_end);
        } else {
            backend().sleep_until(until);
        }
        statement_boundary();
    }
}

// The next pass's deadline: one period after the previous one, or now when the caller has
// fallen more than a period behind, so a long pause or dialog brings no burst of catch-up
// passes. Lateness up to kOversleepAllowance beyond that is taken for the kernel waking us
// late, not for the caller: the following passes catch it up, so oversleeping does not
// add up even when a wake comes several periods late (as it does on a busy machine).
double next_deadline(double period) {
    double now = backend().monotonic_now();
    if (!limiter.started) {
        limiter.started = true;
        limiter.deadline = now;
    }
    double deadline = limiter.deadline + period;
    if (now - deadline > period + kOversleepAllowance) deadline = now;
    limiter.deadline = deadline;
    return deadline;
}

}  // namespace

float seconds_since_midnight() {
    double day = backend().time_of_day_now();
    long long ticks = std::llround(day * kTicksPerSecond) % kTicksPerDay;
    if (ticks < 0) ticks += kTicksPerDay;
    auto seconds = static_cast<float>(static_cast<double>(ticks) / kTicksPerSecond);
    statement_boundary();
    return seconds;
}

void limit_frame_rate(int passes_per_second, std::source_location where) {
    if (passes_per_second < 1) {
        raise_error(kIllegalFunctionCall, where);
        statement_boundary();
        return;
    }
    wait_in_slices(next_deadline(1.0 / passes_per_second));
    statement_boundary();
}

void program_wait(double seconds) {
    if (seconds > 0) wait_in_slices(backend().monotonic_now() + seconds);
    statement_boundary();
}

void set_timer_handler(TimerHandler handler, double interval_seconds) {
    {
        std::unique_lock lock(timer_mutex);
        timer.handler = handler;
        timer.interval = interval_seconds;
        timer.pending = false;
        timer.noted = false;
        note_timer_change(lock);
    }
    statement_boundary();
}

void switch_timer(bool on) {
    {
        std::unique_lock lock(timer_mutex);
        timer.on = on;
        if (!on) timer.pending = false;
        note_timer_change(lock);
    }
    statement_boundary();
}

void check_timer(double monotonic_now) {
    std::lock_guard lock(timer_mutex);
    if (!timer.on || timer.handler == nullptr || timer.pending || timer.running) return;
    if (!timer.noted) {
        timer.noted = true;
        timer.last_due = monotonic_now;
        return;
    }
    if (monotonic_now - timer.last_due <= timer.interval) return;
    timer.last_due += timer.interval;
    if (monotonic_now - timer.last_due >= timer.interval) timer.last_due = monotonic_now;
    timer.pending = true;
    request_poll();
}

void run_due_timer() {
    TimerHandler handler = nullptr;
    {
        std::lock_guard lock(timer_mutex);
        if (!timer.pending || timer.running) return;
        timer.pending = false;
        timer.running = true;
        handler = timer.handler;
    }
    // The handler may end the program (its own calls poll): the tick counts as handled.
    struct Finished {
        ~Finished() {
            std::unique_lock lock(timer_mutex);
            timer.running = false;
            note_timer_change(lock);
        }
    } finished;
    if (handler != nullptr) handler();
}

// When check_timer could next make the timer due; the caller holds timer_mutex.
static double next_check_locked(double monotonic_now) {
    if (!timer.on || timer.handler == nullptr) return kTimerOff;
    if (timer.pending || timer.running) return kTimerOff;  // woken when the tick is handled
    if (!timer.noted) return monotonic_now;
    // Due once strictly more than an interval has passed: a microsecond after the mark.
    return timer.last_due + timer.interval + 1e-6;
}

double next_timer_check(double monotonic_now) {
    std::lock_guard lock(timer_mutex);
    return next_check_locked(monotonic_now);
}

void timer_thread_step(double longest_wait) {
    double now = backend().monotonic_now();
    check_timer(now);
    std::unique_lock lock(timer_mutex);
    double wait = std::clamp(next_check_locked(now) - now, 0.0, longest_wait);
    std::uint64_t seen = timer.changes;
    timer_changed.wait_for(lock, std::chrono::duration<double>(wait),
                           [&] { return timer.changes != seen; });
}

void wake_timer_thread() {
    std::unique_lock lock(timer_mutex);
    note_timer_change(lock);
}

void reset_timing() {
    limiter = Limiter{};
    std::unique_lock lock(timer_mutex);
    std::uint64_t changes = timer.changes;
    timer = Timer{};
    timer.changes = changes;
    note_timer_change(lock);
}

}  // namespace platform
