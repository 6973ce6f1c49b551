// timing.hpp -- the clock, the frame limiter and the periodic timer.
#pragma once

#include <source_location>

namespace platform {

// Local time of day in seconds, rounded to the nearest 1/18.2 s, as a 32-bit float; 0 again
// at midnight.
float seconds_since_midnight();

// Holds the caller to `passes_per_second` passes (40 to 10,240 in the game). Each pass waits
// for an absolute deadline on the monotonic clock: the previous deadline plus one period,
// reset to now when the caller has fallen more than a period behind. Sleeps in slices of at
// most 9 ms and polls events after each slice. A rate below 1 raises error 5.
void limit_frame_rate(int passes_per_second,
                      std::source_location where = std::source_location::current());

// The periodic timer. Binding a handler drops a pending tick and forgets the last due time;
// the handler runs on the program thread at its next event poll, never two ticks queued.
using TimerHandler = void (*)();
void set_timer_handler(TimerHandler handler, double interval_seconds);
void switch_timer(bool on);

// ---- Runtime side ----

// The due rules, checked about every millisecond (timer thread, or the virtual clock): the
// first check after binding notes the time; then the timer comes due when more than one
// interval has passed since the last due time, which moves on by one interval, or to now
// when it is still an interval or more behind. Skipped while a tick is pending or running.
void check_timer(double monotonic_now);

// Run by the event poll on the program thread: the handler, when a tick is due.
void run_due_timer();

// The next monotonic time at which check_timer could make the timer due (for a timer
// thread that sleeps until then); a large value when the timer is off.
double next_timer_check(double monotonic_now);

// The timer thread's loop body: one check at the backend's time, then a wait until the timer
// could next come due (at most `longest_wait` seconds), cut short when the timer is bound,
// switched, has its tick handled, or wake_timer_thread is called.
void timer_thread_step(double longest_wait);
void wake_timer_thread();

// Waits `seconds` on the program thread in slices of at most 9 ms, polling after each.
void program_wait(double seconds);

void reset_timing();

}  // namespace platform
