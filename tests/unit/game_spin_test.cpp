// game_spin_test.cpp -- spins on the virtual clock: phase lengths in clock steps, many spins
// from a known seed checked against the symbols really shown, reels brought back onto their
// strips, and a win at the wallet's limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/game_routines.hpp"
#include "game_test_support.hpp"

namespace {

using namespace game_test;

constexpr double kClockStep = 1.0 / 18.2;

struct PhaseStart {
    float start;
    float spin_time[3];
};

std::function<void(double)> record_phase_starts(std::vector<PhaseStart>& phases) {
    return [&phases](double) {
        if (game.phase_start == 0 || (!phases.empty() && phases.back().start == game.phase_start))
            return;
        phases.push_back(
            {game.phase_start, {game.spin_time(1), game.spin_time(2), game.spin_time(3)}});
    };
}

// Spins repeated by "A" after a first click on button 1, at the speed the dots set.
std::vector<PhaseStart> phases_at_speed(int dots, double end_after) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 1000, 0}));
    Options options = options_for(folder, end_after);
    options.script.keys(0.2, std::string(dots, '.')).click(0.5, 80, 200, 0.005).key(6.0, "a");
    std::vector<PhaseStart> phases;
    options.on_poll = record_phase_starts(phases);
    run_game(options);
    return phases;
}

// The phase ends at the first clock step whose reading is more than the spin time past the
// phase's start, so its length is the least whole number of steps above the spin time.
TEST(GameSpin, PhaseLengthsAtSpeedOneFollowTheClockSteps) {
    std::vector<PhaseStart> phases = phases_at_speed(0, 30.0);
    ASSERT_GE(phases.size(), 12u);
    for (std::size_t i = 0; i + 1 < phases.size(); ++i) {
        if (i % 3 == 2) continue;  // the next start belongs to the next spin
        float spin_time = phases[i].spin_time[i % 3];
        EXPECT_GE(spin_time, 0.5f);
        EXPECT_LT(spin_time, 1.5f);
        double length = phases[i + 1].start - phases[i].start;
        double steps = length / kClockStep;
        EXPECT_NEAR(steps, std::round(steps), 0.1) << "whole clock steps";
        EXPECT_GT(length + 0.005, spin_time) << i;
        EXPECT_LE(length - kClockStep, spin_time + 0.005) << i;
    }
}

TEST(GameSpin, FromSpeed32OnEveryPhaseIsOneClockStep) {
    for (int dots : {5, 8}) {
        std::vector<PhaseStart> phases = phases_at_speed(dots, 8.0);
        ASSERT_GE(phases.size(), 30u) << dots;
        for (std::size_t i = 0; i + 1 < phases.size(); ++i) {
            if (i % 3 == 2) continue;
            EXPECT_LT(phases[i].spin_time[i % 3], kClockStep);
            double steps = (phases[i + 1].start - phases[i].start) / kClockStep;
            EXPECT_NEAR(steps, 1.0, 0.1) << "speed " << (1 << dots) << ", phase " << i;
        }
    }
}

// Repeated two-coin bets at speed 256 from a fixed time of day: every wallet change is the
// bet plus the payout for the symbols that the reels show on screen.
std::vector<BetRecord> seeded_spins(double time_of_day) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 5000, 0}));
    Options options = options_for(folder, 6.0);
    options.time_of_day = time_of_day;
    options.script.keys(0.2, "........").click(0.5, 150, 200, 0.001).key(1.0, "a");
    std::vector<BetRecord> bets;
    options.on_poll = record_bets(bets, 0, true);
    run_game(options);
    return bets;
}

TEST(GameSpin, ManySeededSpinsPayWhatTheReelsShow) {
    std::vector<BetRecord> bets = seeded_spins(10 * 3600.0 + 123.4);
    ASSERT_GE(bets.size(), 30u);
    int wins = 0;
    for (std::size_t i = 1; i < bets.size(); ++i) {
        const int* shown = bets[i].shown_before;
        for (int reel = 0; reel < 3; ++reel) ASSERT_NE(shown[reel], 0) << "spin " << i;
        int paid = payout_for(2, shown[0], shown[1], shown[2]);
        wins += paid > 0;
        EXPECT_EQ(bets[i].size, 2);
        EXPECT_EQ(bets[i].wallet_after_bet, bets[i - 1].wallet_after_bet + paid - 2)
            << "spin " << i << ": " << shown[0] << shown[1] << shown[2];
    }
    EXPECT_GT(wins, 0);

    // The same time of day replays the same spins.
    std::vector<BetRecord> again = seeded_spins(10 * 3600.0 + 123.4);
    ASSERT_EQ(again.size(), bets.size());
    for (std::size_t i = 0; i < bets.size(); ++i)
        EXPECT_EQ(again[i].wallet_after_bet, bets[i].wallet_after_bet);
}

// Positions an edited log leaves outside the strip are brought back before the spin looks up
// a frame: no error from the spin, and every reel stays on frames 0 to 87.
TEST(GameSpin, ReelsOutsideTheStripAreBroughtBackAtTheSpin) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 88, 92, -4, 10, 0}));
    Options options = options_for(folder, 6.0);
    options.script.click(0.5, 80, 200);
    bool outside = false;
    options.on_poll = [&](double) {
        if (game.coins_played == 0) return;
        for (int reel = 1; reel <= 3; ++reel)
            outside = outside || game.reel_position(reel) < 0 || game.reel_position(reel) > 87;
    };
    Result result = run_game(options);
    EXPECT_EQ(game.coins_played, 1);
    EXPECT_EQ(count_errors(result, platform::kSubscriptOutOfRange), 2) << "placement only";
    EXPECT_FALSE(outside);
    for (int reel = 1; reel <= 3; ++reel) {
        EXPECT_EQ(game.reel_position(reel) % 4, 0);
        EXPECT_GE(game.reel_position(reel), 0);
    }
}

// Closing the window in the middle of a spin settles nothing: the log keeps what the bet
// wrote, the coin spent and the reel positions from before the spin.
TEST(GameSpin, ClosingTheWindowDuringASpinKeepsTheBetsLog) {
    GameFolder folder;
    folder.write_log(log_line({5, 7, 0, 0, 4, 8, 10, 100}));
    Options options = options_for(folder, 1.2);  // a spin lasts at least 1.5 s at speed 1
    options.script.click(0.5, 80, 200);
    bool spinning_at_close = false;
    options.on_poll = [&](double now) {
        if (now >= 1.19) spinning_at_close = game.reel_position(3) != 8;
    };
    Result result = run_game(options);
    EXPECT_FALSE(result.quit_by_game);
    EXPECT_TRUE(spinning_at_close);
    EXPECT_EQ(game.coins_played, 6);
    EXPECT_EQ(folder.read_log(), log_line({6, 7, 0, 0, 4, 8, 9, 100}));
}

// A win at the top of the wallet stops at 32767; the coins won stop at the 32-bit limit.
TEST(GameSpin, WinAtTheLimits) {
    GameFolder folder;
    char* here = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    platform::select_screen(platform::create_image(300, 400));
    game = GameState{};
    game.wallet = 32700;
    game.coins_won = std::numeric_limits<std::int32_t>::max() - 50;
    game.bet_size = 3;
    for (int reel = 1; reel <= 3; ++reel) game.reel_result(reel) = 1;
    settle_payout();
    EXPECT_EQ(game.wallet, 32767);
    EXPECT_EQ(game.coins_won, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(game.wallet_text, "32767");
    std::vector<long> logged = log_numbers(folder.read_log());
    ASSERT_EQ(logged.size(), 8u);
    EXPECT_EQ(logged[6], 32767);
    EXPECT_EQ(logged[1], std::numeric_limits<std::int32_t>::max());
    ASSERT_EQ(chdir(here), 0);
    free(here);
    platform::reset_images();
    EXPECT_TRUE(platform::take_pending_errors().empty());
}

}  // namespace
