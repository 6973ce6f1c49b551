// game_controls_test.cpp -- the main loop's controls, driven by scripted clicks and keys on
// the virtual clock: click boxes, held buttons, repeat and rotation, keys lost, speed limits
// and the wallet's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/game_routines.hpp"
#include "game_test_support.hpp"

namespace {

using namespace game_test;

constexpr std::int32_t kMost32 = std::numeric_limits<std::int32_t>::max();

// The routine's 18 bytes stand at offsets 100 to 117, and its answers come back whole: both
// buttons, and coordinates that need their high bytes.
TEST(GameControls, MouseReaderRunsItsRoutine) {
    platform::reset_input();
    platform::set_view_geometry(300, 400, 0, 0, 300, 400);
    platform::mouse_button_event(platform::kLeftButton, true, 259, 398);
    platform::mouse_button_event(platform::kRightButton, true, 259, 398);
    game = GameState{};
    read_mouse(3);
    EXPECT_EQ(game.mouse_buttons, 3);
    EXPECT_EQ(game.mouse_x, 259);
    EXPECT_EQ(game.mouse_y, 398);
    const int routine[18] = {184, 3,  0,   205, 51,  137, 30,  170, 10,
                             137, 14, 187, 11,  137, 22,  204, 12,  203};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(platform::peek_byte(100 + i), routine[i]) << i;
    platform::reset_input();
    EXPECT_TRUE(platform::take_pending_errors().empty());
}

struct ClickCase {
    int x, y;
    int bet;  // the bet the click takes, 0 for none
};

// Low edges exclusive, high edges inclusive; columns 116, 117, 183 and 184 are in no box.
TEST(GameControls, BetButtonClickBoxes) {
    const ClickCase cases[] = {
        {51, 181, 1}, {115, 239, 1}, {118, 181, 2}, {182, 239, 2}, {185, 181, 3}, {249, 239, 3},
        {50, 200, 0}, {116, 200, 0}, {117, 200, 0}, {183, 200, 0}, {184, 200, 0}, {250, 200, 0},
        {80, 180, 0}, {80, 240, 0},  {150, 180, 0}, {220, 240, 0},
    };
    for (const ClickCase& c : cases) {
        GameFolder folder;
        folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
        Options options = options_for(folder, 6.0);
        options.script.click(0.5, c.x, c.y);
        run_game(options);
        EXPECT_EQ(game.bet_size, c.bet) << c.x << "," << c.y;
        EXPECT_EQ(game.coins_played, c.bet) << c.x << "," << c.y;
    }
}

TEST(GameControls, WalletPanelClickBox) {
    const ClickCase cases[] = {{51, 346, 1}, {249, 373, 1}, {51, 373, 1},  {249, 346, 1},
                               {50, 360, 0}, {250, 360, 0}, {100, 345, 0}, {100, 374, 0}};
    for (const ClickCase& c : cases) {
        GameFolder folder;
        folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
        Options options = options_for(folder, 2.0);
        options.script.click(0.5, c.x, c.y);
        Result result = run_game(options);
        EXPECT_EQ(game.wallet, 10 + c.bet) << c.x << "," << c.y;
        EXPECT_EQ(count_tones(result, 880), c.bet);
        EXPECT_EQ(log_numbers(folder.read_log())[6], 10 + c.bet) << "saved after the coin";
    }
}

// One coin per press, and the panel shows it only once the button is up.
TEST(GameControls, HeldCoinWaitsForTheRelease) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
    Options options = options_for(folder, 3.0);
    options.script.press(0.5, platform::kLeftButton, 100, 360)
        .release(2.0, platform::kLeftButton, 100, 360);
    std::string text_while_held;
    options.on_poll = [&](double now) {
        if (now > 1.5 && now < 1.9) text_while_held = game.wallet_text;
    };
    run_game(options);
    EXPECT_EQ(game.wallet, 11);
    EXPECT_EQ(text_while_held, "010");
    EXPECT_EQ(game.wallet_text, "011");
}

// Both buttons: no bet, no quit, no coin; the quit's release wait lasts until both are up.
TEST(GameControls, BothButtonsHeld) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
    Options options = options_for(folder, 6.0);
    options.script.press(0.5, platform::kLeftButton, 80, 200)
        .press(0.5, platform::kRightButton, 80, 200)
        .release(1.5, platform::kLeftButton, 80, 200)  // right alone: quit, then the wait
        .release(3.0, platform::kRightButton, 80, 200);
    std::vector<long> logged_while_waiting;
    options.on_poll = [&](double now) {
        if (now > 2.0 && now < 2.5 && logged_while_waiting.empty())
            logged_while_waiting = log_numbers(folder.read_log());
    };
    Result result = run_game(options);
    EXPECT_TRUE(result.quit_by_game);
    EXPECT_EQ(game.coins_played, 0);
    EXPECT_EQ(game.wallet, 10);
    EXPECT_NEAR(result.ended_at, 3.0, 0.1);
    EXPECT_EQ(logged_while_waiting.size(), 8u) << "saved before the wait";
}

TEST(GameControls, HeldBetButtonBetsAgainAfterEachSpin) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 100, 0}));
    Options options = options_for(folder, 18.0);
    options.script.press(0.5, platform::kLeftButton, 200, 200)
        .release(9.5, platform::kLeftButton, 200, 200);
    std::vector<BetRecord> bets;
    options.on_poll = record_bets(bets, 0);
    run_game(options);
    ASSERT_GE(bets.size(), 3u);
    for (const BetRecord& bet : bets) EXPECT_EQ(bet.size, 3);
    EXPECT_LT(bets.back().at, 9.5) << "no bet after the release";
}

// Rotation on, then repeat on after a bet of 3: the first rotated bet is 1, then 2, 3, 1...
// "A" during a spin ends the repeat.
TEST(GameControls, RepeatWithRotation) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 100, 0}));
    Options options = options_for(folder, 40.0);
    options.script.key(0.3, "r").click(0.5, 200, 200).key(6.0, "a");
    std::vector<BetRecord> bets;
    auto record = record_bets(bets, 0);
    options.on_poll = [&](double now) {
        std::size_t before = bets.size();
        record(now);
        if (bets.size() == 6 && before == 5) platform::push_key("a");
    };
    Result result = run_game(options);
    std::vector<int> sizes;
    for (const BetRecord& bet : bets) sizes.push_back(bet.size);
    EXPECT_EQ(sizes, (std::vector<int>{3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(game.repeat_bet, "off");
    EXPECT_EQ(game.bet_rotation, "on");
    EXPECT_EQ(game.rotation_index, 2);
    EXPECT_EQ(count_tones(result, 330), 2);
    EXPECT_EQ(count_tones(result, 900), 1) << "the beep of R";
}

// Rotation with one coin left: the passes of "on2" and "on3" bet nothing, the pass of "on1"
// bets the last coin and the empty wallet ends the repeat. With repeat off the rotation stands
// still, so its index keeps the value of the last rotated bet.
TEST(GameControls, RotationWithOneCoinLeft) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 3, 0}));
    Options options = options_for(folder, 30.0);
    options.time_of_day = 12 * 3600.0 + 7;  // a seed whose three spins all lose
    options.script.key(0.3, "r").click(0.5, 80, 200).key(6.0, "a");
    std::vector<BetRecord> bets;
    auto record = record_bets(bets, 0);
    std::vector<std::string> repeats_at_one_coin;
    std::vector<std::int16_t> indexes_after_last_bet;
    options.on_poll = [&](double now) {
        record(now);
        if (game.coins_played == 3 && (indexes_after_last_bet.empty() ||
                                       indexes_after_last_bet.back() != game.rotation_index))
            indexes_after_last_bet.push_back(game.rotation_index);
        if (game.wallet == 1 &&
            (repeats_at_one_coin.empty() || repeats_at_one_coin.back() != game.repeat_bet))
            repeats_at_one_coin.push_back(game.repeat_bet);
    };
    run_game(options);
    ASSERT_EQ(game.coins_won, 0) << "the seeded spins lose";
    std::vector<int> sizes;
    for (const BetRecord& bet : bets) sizes.push_back(bet.size);
    EXPECT_EQ(sizes, (std::vector<int>{1, 1, 1})) << "the click, then the rotated bets of index 1";
    EXPECT_EQ(repeats_at_one_coin, (std::vector<std::string>{"on1", "on2", "on3"}))
        << "the spin of the second bet, then two passes without a bet";
    EXPECT_EQ(bets.back().wallet_after_bet, 0);
    EXPECT_EQ(game.wallet, 0);
    EXPECT_EQ(game.repeat_bet, "off");
    EXPECT_EQ(game.bet_rotation, "on");
    EXPECT_EQ(indexes_after_last_bet, (std::vector<std::int16_t>{1}))
        << "no rotation step while repeat is off";
}

// "A" in a spin switches a repeating bet off once; a second "A" in the same spin does nothing,
// and the main loop starts no bet by itself afterwards.
TEST(GameControls, AInASpinEndsTheRepeat) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 100, 0}));
    Options options = options_for(folder, 16.0);
    options.script.click(0.5, 150, 200).key(6.0, "A");
    std::vector<BetRecord> bets;
    auto record = record_bets(bets, 0);
    options.on_poll = [&](double now) {
        std::size_t before = bets.size();
        record(now);
        if (bets.size() == 2 && before == 1) {
            EXPECT_EQ(game.repeat_bet, "on2");
            platform::push_key("a");
            platform::push_key("a");
        }
    };
    Result result = run_game(options);
    EXPECT_EQ(bets.size(), 2u);
    EXPECT_EQ(game.repeat_bet, "off");
    EXPECT_EQ(count_tones(result, 330), 2) << "one to switch on, one to switch off";
}

// Repeat "on3" with two coins left bets nothing and stays on; the coin that makes three starts
// the bet of 3 on the next pass, and the empty wallet then switches the repeat off.
TEST(GameControls, RepeatWaitsForTheWalletToCoverIt) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 8, 0}));
    Options options = options_for(folder, 20.0);
    options.script.click(0.5, 200, 200).key(6.0, "a").click(12.0, 100, 360);
    std::vector<BetRecord> bets;
    auto record = record_bets(bets, 0);
    std::string repeat_before_coin;
    options.on_poll = [&](double now) {
        record(now);
        if (now < 11.9) repeat_before_coin = game.repeat_bet;
    };
    run_game(options);
    ASSERT_EQ(game.coins_won, 0) << "the seeded spins lose";
    std::vector<int> sizes;
    for (const BetRecord& bet : bets) sizes.push_back(bet.size);
    EXPECT_EQ(sizes, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(repeat_before_coin, "on3");
    EXPECT_GT(bets.back().at, 12.0);
    EXPECT_LT(bets.back().at, 12.2) << "the bet comes on the pass after the coin";
    EXPECT_EQ(game.wallet, 0);
    EXPECT_EQ(game.repeat_bet, "off");
}

// With repeat on, a click on a larger button bets the larger size; the repeat keeps its value.
TEST(GameControls, ClickOverARepeatTakesTheLargerBet) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 100, 0}));
    Options options = options_for(folder, 16.0);
    options.script.click(0.5, 80, 200).key(6.0, "a").press(8.0, platform::kLeftButton, 200, 200);
    std::vector<BetRecord> bets;
    auto record = record_bets(bets, 0);
    std::vector<std::string> repeat_at_bets;
    options.on_poll = [&](double now) {
        std::size_t before = bets.size();
        record(now);
        if (bets.size() > before) repeat_at_bets.push_back(game.repeat_bet);
    };
    run_game(options);
    ASSERT_GE(bets.size(), 4u);
    int threes = 0;
    for (std::size_t i = 0; i < bets.size(); ++i) {
        if (bets[i].at < 6.0) continue;
        EXPECT_EQ(bets[i].size, bets[i].at < 8.0 ? 1 : 3) << i;
        EXPECT_EQ(repeat_at_bets[i], "on1") << i;
        threes += bets[i].size == 3;
    }
    EXPECT_GE(threes, 1);
}

// Every key read during a spin is lost, and none acts after it.
TEST(GameControls, KeysDuringASpinAreLost) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 100, 0}));
    Options options = options_for(folder, 8.0);
    options.script.click(0.5, 80, 200);
    std::vector<BetRecord> bets;
    auto record = record_bets(bets, 0);
    options.on_poll = [&](double now) {
        std::size_t before = bets.size();
        record(now);
        if (bets.size() == 1 && before == 0)
            for (const char* key : {"s", ".", "c", "r", "\x1b", ",", "A"}) platform::push_key(key);
    };
    Result result = run_game(options);
    EXPECT_FALSE(result.quit_by_game);
    EXPECT_EQ(bets.size(), 1u);
    EXPECT_EQ(game.stop_clicks, "on");
    EXPECT_EQ(game.bet_rotation, "off");
    EXPECT_EQ(game.repeat_bet, "off");
    EXPECT_EQ(game.speed_factor, 1);
    EXPECT_EQ(game.wallet, 99 + game.coins_won);
    for (double frequency : {880.0, 550.0, 900.0, 330.0})
        EXPECT_EQ(count_tones(result, frequency), 0);
    EXPECT_EQ(count_tones(result, 220), 3) << "the three stop clicks";
}

// While repeat is on and covered, every pass bets, so every key of those passes is lost.
TEST(GameControls, KeysDuringRepeatedBetsAreLost) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 200, 0}));
    Options options = options_for(folder, 30.0);
    options.script.click(0.5, 80, 200).key(6.0, "a").keys(8.0, "sc.r\x1b");
    std::vector<BetRecord> bets;
    auto record = record_bets(bets, 0);
    options.on_poll = [&](double now) {
        std::size_t before = bets.size();
        record(now);
        if (now > 12.0 && bets.size() > before && game.repeat_bet != "off") platform::push_key("a");
    };
    Result result = run_game(options);
    EXPECT_FALSE(result.quit_by_game);
    EXPECT_GE(bets.size(), 3u);
    EXPECT_EQ(game.stop_clicks, "on");
    EXPECT_EQ(game.bet_rotation, "off");
    EXPECT_EQ(game.speed_factor, 1);
    EXPECT_EQ(count_tones(result, 880), 0);
    EXPECT_EQ(game.wallet, 200 - static_cast<int>(bets.size()) + game.coins_won);
}

TEST(GameControls, SpeedStopsAt256AndAt1) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
    Options options = options_for(folder, 2.0);
    options.script.keys(0.5, ".........").keys(1.0, ",,,,,,,,,");
    int fastest = 0;
    int fastest_rate = 0;
    options.on_poll = [&](double) {
        if (game.speed_factor > fastest) {
            fastest = game.speed_factor;
            fastest_rate = game.frames_per_second;
        }
    };
    Result result = run_game(options);
    EXPECT_EQ(fastest, 256);
    EXPECT_EQ(fastest_rate, 10240);
    EXPECT_EQ(game.speed_factor, 1);
    EXPECT_EQ(game.frames_per_second, 40);
    EXPECT_EQ(count_tones(result, 550), 16) << "the ninth of each does nothing";
}

TEST(GameControls, SwitchesToggleOncePerPress) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
    Options options = options_for(folder, 2.0);
    options.script.key(0.5, "s")
        .key(0.7, "R")
        .key(0.9, "S")
        .key(1.1, std::string("\0H", 2))
        .key(1.2, "a");
    Result result = run_game(options);
    EXPECT_EQ(game.stop_clicks, "on");
    EXPECT_EQ(game.bet_rotation, "on");
    EXPECT_EQ(game.repeat_bet, "off") << "no bet yet: A does nothing";
    EXPECT_EQ(count_tones(result, 900), 3);
    EXPECT_EQ(count_tones(result, 330), 0);
}

TEST(GameControls, NegativeWalletTakesNoBetButCounts) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, -5, 0}));
    Options options = options_for(folder, 3.0);
    options.script.click(0.5, 80, 200).click(1.0, 100, 360).key(2.0, "c").key(2.5, "\x1b");
    std::string first_text;
    options.on_poll = [&](double now) {
        if (now > 0.2 && first_text.empty()) first_text = game.wallet_text;
    };
    Result result = run_game(options);
    EXPECT_TRUE(result.quit_by_game);
    EXPECT_EQ(first_text, "0-5");
    EXPECT_EQ(game.coins_played, 0);
    EXPECT_EQ(game.wallet, 96);
    EXPECT_EQ(log_numbers(folder.read_log())[6], 96);
}

// The wallet stops at 32767 and the totals at the largest 32-bit value.
TEST(GameControls, CountersStopAtTheirLimits) {
    GameFolder folder;
    folder.write_log(log_line({kMost32 - 1, kMost32, 0, 0, 0, 0, 32700, 0}));
    Options options = options_for(folder, 8.0);
    options.script.key(0.5, "c").click(1.0, 100, 360).key(1.3, "C").click(1.5, 200, 200);
    std::vector<std::int16_t> wallets;
    options.on_poll = [&](double) {
        if (wallets.empty() || wallets.back() != game.wallet) wallets.push_back(game.wallet);
    };
    run_game(options);
    for (std::int16_t wallet : wallets) EXPECT_GE(wallet, 0) << "never wrapped";
    EXPECT_NE(std::find(wallets.begin(), wallets.end(), 32767), wallets.end());
    EXPECT_EQ(game.coins_played, kMost32);
    EXPECT_EQ(game.coins_won, kMost32);
    std::vector<long> logged = log_numbers(folder.read_log());
    EXPECT_EQ(logged[0], kMost32);
    EXPECT_EQ(logged[6], game.wallet == 32764 ? 32764 : 32767);
    EXPECT_TRUE(game.wallet == 32764 || game.wallet == 32767);
}

}  // namespace
