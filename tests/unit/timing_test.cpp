// The clock's rounding, the frame limiter's deadlines and the timer's due rules, on a fake
// clock that jumps wherever the program sleeps to.
#include "platform/timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/backend.hpp"
#include "platform/errors.hpp"
#include "platform/events.hpp"

namespace {

using namespace platform;

class FakeClock final : public WindowlessBackend {
   public:
    double now = 100.0;
    double time_of_day = 0;
    std::vector<double> sleeps;  // every deadline slept to
    double monotonic_now() override { return now; }
    double time_of_day_now() override { return time_of_day; }
    void sleep_until(double deadline) override {
        sleeps.push_back(deadline);
        if (deadline > now) now = deadline;
        request_poll();  // so that each slice's poll shows
    }
};

int polls = 0;
int ticks = 0;
void count_poll() { ++polls; }
void count_tick() { ++ticks; }

class Timing : public ::testing::Test {
   protected:
    void SetUp() override {
        install_backend(&clock);
        reset_timing();
        take_pending_errors();
        polls = ticks = 0;
    }
    void TearDown() override {
        install_event_poll(nullptr);
        reset_timing();
        install_backend(nullptr);
    }
    FakeClock clock;
};

TEST_F(Timing, ClockRoundsToTheNearestTickAndWrapsAtMidnight) {
    struct Case {
        double time_of_day;
        long long ticks;
    } cases[] = {
        {0.0, 0},           {0.027, 0},          // under half a tick
        {0.028, 1},         {3600.0, 65520},     // one hour is a whole number of ticks
        {43200.01, 786240}, {86399.9, 1572478},  // just before midnight
        {86399.99, 0},                           // rounds up to midnight: 0 again
    };
    for (const Case& c : cases) {
        clock.time_of_day = c.time_of_day;
        EXPECT_EQ(seconds_since_midnight(), static_cast<float>(c.ticks / 18.2)) << c.time_of_day;
    }
}

TEST_F(Timing, LimiterHoldsPassesToAbsoluteDeadlines) {
    std::vector<double> returns;
    for (int pass = 0; pass < 4; ++pass) {
        clock.now += 0.010;  // the pass's own work
        limit_frame_rate(40);
        returns.push_back(clock.now);
    }
    // The work does not add up: each pass ends a period after the one before, counted
    // from the first call (at 100.010).
    for (int pass = 0; pass < 4; ++pass)
        EXPECT_NEAR(returns[pass], 100.010 + 0.025 * (pass + 1), 1e-9);
}

TEST_F(Timing, LimiterCatchesUpAKernelOversleepOfAFewMilliseconds) {
    limit_frame_rate(1000);
    double start = clock.now;
    clock.now += 0.003;  // woke 3 ms late: the next passes come at once until caught up
    for (int pass = 0; pass < 5; ++pass) limit_frame_rate(1000);
    EXPECT_NEAR(clock.now, start + 0.005, 1e-9);
}

TEST_F(Timing, LimiterFallenBehindStartsAgainFromNow) {
    limit_frame_rate(40);
    double start = clock.now;
    clock.now += 0.5;  // a long dialog
    limit_frame_rate(40);
    EXPECT_DOUBLE_EQ(clock.now, start + 0.5);  // no wait, and no burst after it:
    limit_frame_rate(40);
    EXPECT_NEAR(clock.now, start + 0.525, 1e-9);
}

TEST_F(Timing, LimiterSleepsInSlicesAndPollsAfterEach) {
    install_event_poll(count_poll);
    polls = 0;
    limit_frame_rate(40);  // 25 ms: 9 + 9 + 7
    ASSERT_EQ(clock.sleeps.size(), 3u);
    double from = 100.0;
    for (double deadline : clock.sleeps) {
        EXPECT_LE(deadline - from, 0.009 + 1e-12);
        from = deadline;
    }
    EXPECT_EQ(polls, 3);
    clock.sleeps.clear();
    program_wait(0.020);
    EXPECT_EQ(clock.sleeps.size(), 3u);
}

TEST_F(Timing, LimiterRateBelowOneIsAnError) {
    limit_frame_rate(0);
    auto errors = take_pending_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, kIllegalFunctionCall);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(Timing, TimerDueRules) {
    set_timer_handler(count_tick, 1.0);
    switch_timer(true);
    auto check_and_run = [](double at) {
        check_timer(at);
        int before = ticks;
        run_due_timer();
        return ticks - before;
    };
    EXPECT_EQ(check_and_run(10.0), 0);     // the first check notes the time
    EXPECT_EQ(check_and_run(11.0), 0);     // exactly one interval: not yet
    EXPECT_EQ(check_and_run(11.0005), 1);  // more than one: due, last due 11.0
    EXPECT_EQ(check_and_run(11.9), 0);
    EXPECT_EQ(check_and_run(12.5), 1);  // last due 12.0
    EXPECT_EQ(check_and_run(13.001), 1);
    EXPECT_EQ(check_and_run(20.0), 1);  // far behind: last due moves to now
    EXPECT_EQ(check_and_run(20.999), 0);
    EXPECT_EQ(check_and_run(21.0005), 1);
}

TEST_F(Timing, TimerNeverQueuesTwoTicks) {
    set_timer_handler(count_tick, 1.0);
    switch_timer(true);
    check_timer(0.0);
    for (double at = 1.001; at < 6.0; at += 0.001) check_timer(at);  // no poll for 5 s
    run_due_timer();
    run_due_timer();
    EXPECT_EQ(ticks, 1);
    check_timer(6.0);  // still behind: one more, then the due time is now
    run_due_timer();
    check_timer(6.5);
    run_due_timer();
    EXPECT_EQ(ticks, 2);
    EXPECT_NEAR(next_timer_check(6.5), 7.0, 1e-5);
}

TEST_F(Timing, BindingDropsAPendingTickAndOffStopsIt) {
    set_timer_handler(count_tick, 1.0);
    switch_timer(true);
    check_timer(0.0);
    check_timer(1.5);
    set_timer_handler(count_tick, 1.0);  // the pending tick is dropped, the time forgotten
    run_due_timer();
    EXPECT_EQ(ticks, 0);
    EXPECT_DOUBLE_EQ(next_timer_check(1.6), 1.6);
    check_timer(1.6);
    check_timer(2.7);
    switch_timer(false);
    run_due_timer();
    check_timer(9.0);
    run_due_timer();
    EXPECT_EQ(ticks, 0);
    EXPECT_GT(next_timer_check(9.0), 1e9);
}

}  // namespace
