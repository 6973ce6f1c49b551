// The headless backend: whole programs on the virtual clock with scripted input, the error
// policy, the end of the program and the timer ticking on the program thread.
#include "platform/headless/headless.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace {

using namespace platform;
namespace hl = platform::headless;

// What the small programs below saw, reset before each run.
struct Seen {
    int passes = 0;
    double last_pass_at = 0;
    std::vector<std::pair<double, std::string>> keys;
    std::vector<double> tick_times;
    std::vector<MouseReading> mouse;
    bool after_error = false;
    std::uint32_t random_at_start = 0;
    std::string folder;
    std::string key_at_start;
};
// Shared by the free functions below and the tests. The fixture replaces it before each test, and
// a test that runs twice and needs a clean record has to replace it again itself.
Seen seen;

// A game-like loop: one key and one mouse reading per pass, 40 passes a second.
[[noreturn]] void paced_loop() {
    for (;;) {
        // Takes at most one key a pass, so two keys scripted for the same moment are recorded in
        // successive passes. An empty string means no key was waiting.
        std::string key = read_key_string();
        if (!key.empty()) seen.keys.emplace_back(hl::now(), key);
        seen.mouse.push_back(read_mouse_state());
        limit_frame_rate(40);
        // Counted only once the limiter has returned, so a run that ends during the wait leaves
        // both the count and last_pass_at at the previous pass.
        ++seen.passes;
        seen.last_pass_at = hl::now();
    }
}

void tick() { seen.tick_times.push_back(hl::now()); }

void ticking_loop() {
    // The handler is in place before the timer is switched on. paced_loop never returns, so the
    // run has to be ended from outside, here by end_after.
    set_timer_handler(tick, 1.0);
    switch_timer(true);
    paced_loop();
}

// The error policy test compares the reported routine with this function's name, so the two must
// be renamed together.
void failing_step() {
    raise_error(kInvalidHandle);
    limit_frame_rate(40);
    seen.after_error = true;
    end_program();
}

void window_requests() {
    set_window_icon();
    set_window_title("Vantor 9062 Slot Machine");
    select_screen(create_image(1600, 900));
    select_screen(create_image(300, 400));
    move_window(WindowPlacement::Centre);
    end_program();
}

// Looks first and changes afterwards: the random state and the unread key left at the end are what
// a second run would find if anything carried over.
void look_around() {
    seen.random_at_start = random_state();
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) != nullptr) seen.folder = buffer;
    seen.key_at_start = read_key_string();
    set_random_state(123);
    push_key("x");
    end_program();
}

void out_of_memory() { critical_error(1, "Out of memory"); }

class Headless : public ::testing::Test {
   protected:
    void SetUp() override { seen = Seen{}; }
};

TEST_F(Headless, ClosingTheWindowEndsAtTheNextPollWithNoFurtherStep) {
    hl::Options options;
    options.script.close_window(1.0);
    hl::Result result = hl::run(paced_loop, options);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(result.quit_by_game);
    // A pass lasts 1/40 s, or 25 ms, so this tolerance requires the close to be noticed during the
    // limiter's wait, not just at the end of a pass.
    EXPECT_NEAR(result.ended_at, 1.0, 0.0095);  // within one slice of the limiter
    EXPECT_LE(seen.last_pass_at, 1.0);          // no pass after the close
    EXPECT_NEAR(seen.passes, 40, 1);
}

TEST_F(Headless, ScriptedKeysAndMouseArriveAtTheirTimes) {
    hl::Options options;
    // The length is given because the key starts with a NUL character; built from the bare
    // literal, the string would be empty.
    options.script.key(0.5, "a").key(0.5, std::string("\0H", 2)).press(1.0, kRightButton, 7, 9);
    options.end_after = 1.2;
    hl::run(paced_loop, options);
    ASSERT_EQ(seen.keys.size(), 2u);
    EXPECT_GE(seen.keys[0].first, 0.5);
    EXPECT_LE(seen.keys[0].first, 0.53);  // read at the first pass after it came
    EXPECT_EQ(seen.keys[1].second, std::string("\0H", 2));
    EXPECT_EQ(seen.mouse.front().buttons, 0);
    EXPECT_EQ(seen.mouse.back().buttons, kRightButton);
    EXPECT_EQ(seen.mouse.back().x, 7);
    EXPECT_EQ(seen.mouse.back().y, 9);
}

TEST_F(Headless, TimerTicksOnceASecondAtThePollsOfTheProgram) {
    hl::Options options;
    // Halfway between the tenth and eleventh ticks, so small delays cannot change the expected
    // count of ten.
    options.end_after = 10.5;
    hl::run(ticking_loop, options);
    ASSERT_EQ(seen.tick_times.size(), 10u);
    for (std::size_t i = 0; i < seen.tick_times.size(); ++i) {
        // Due just over a second after the one before; handled at the next slice's poll.
        EXPECT_GT(seen.tick_times[i], 1.0 * (i + 1));
        // The allowance stays at 12 ms for every tick, so lateness may not add up: the tenth must
        // come between 10.0 and 10.012.
        EXPECT_LT(seen.tick_times[i], 1.0 * (i + 1) + 0.012);
    }
}

TEST_F(Headless, ErrorsGoThroughTheAnswerPolicy) {
    hl::Options options;
    hl::Result going_on = hl::run(failing_step, options);
    ASSERT_EQ(going_on.errors.size(), 1u);
    EXPECT_EQ(going_on.errors[0].code, kInvalidHandle);
    EXPECT_EQ(going_on.errors[0].routine, "failing_step");
    EXPECT_TRUE(seen.after_error);
    EXPECT_TRUE(going_on.quit_by_game);

    // Without this, after_error would still be true from the first run and the check below would
    // fail.
    seen = Seen{};
    options.answer = hl::ErrorAnswer::End;
    hl::Result ended = hl::run(failing_step, options);
    EXPECT_EQ(ended.errors.size(), 1u);
    EXPECT_FALSE(seen.after_error);  // No ends the program before its next step
    EXPECT_FALSE(ended.quit_by_game);
    EXPECT_EQ(ended.exit_code, 0);
}

TEST_F(Headless, WindowRequestsAreLogged) {
    hl::Result result = hl::run(window_requests, {});
    std::vector<std::string> expected = {"icon", "title Vantor 9062 Slot Machine", "size 1600x900",
                                         "size 300x400", "centre"};
    EXPECT_EQ(result.window_log, expected);
    EXPECT_TRUE(result.quit_by_game);
}

TEST_F(Headless, CriticalErrorEndsWithExitCodeOne) {
    hl::Result result = hl::run(out_of_memory, {});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.critical, "Critical Error #1: Out of memory");
}

TEST_F(Headless, EachRunStartsFreshInItsFolderAndPutsTheFolderBack) {
    auto before = std::filesystem::current_path();
    auto folder = std::filesystem::temp_directory_path();
    hl::Options options;
    options.folder = folder.string();
    hl::run(look_around, options);
    EXPECT_EQ(seen.random_at_start, 0x50000u);
    // getcwd gives a path with symbolic links resolved, and the temporary folder may be reached
    // through one, so the expected path is resolved too.
    EXPECT_EQ(std::filesystem::path(seen.folder), std::filesystem::canonical(folder));
    EXPECT_EQ(std::filesystem::current_path(), before);

    hl::run(look_around, options);  // the key and the random state of the last run are gone
    EXPECT_EQ(seen.random_at_start, 0x50000u);
    EXPECT_EQ(seen.key_at_start, "");
}

TEST_F(Headless, ClockFollowsTheVirtualTime) {
    hl::Options options;
    // Half a second before midnight (86400), so the wait of 0.75 ends 0.25 s into the next day.
    options.time_of_day = 86399.5;
    options.script.close_window(1.0);
    static float readings[2];
    hl::run(
        [] {
            readings[0] = seconds_since_midnight();
            program_wait(0.75);  // past midnight
            readings[1] = seconds_since_midnight();
            end_program();
        },
        options);
    // Readings move in steps of 1/18.2 s: 86399.5 × 18.2 = 1572470.9 rounds to 1572471 steps. The
    // comparison is exact, so the expected value is narrowed to float as well.
    EXPECT_EQ(readings[0], static_cast<float>(std::llround(86399.5 * 18.2) / 18.2));
    // 0.25 × 18.2 = 4.55 rounds to 5 steps, about 0.2747 s, which shows the count starting again
    // from zero at midnight.
    EXPECT_EQ(readings[1], static_cast<float>(std::llround(0.25 * 18.2) / 18.2));
}

}  // namespace
