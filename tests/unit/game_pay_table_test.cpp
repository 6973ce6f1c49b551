// game_pay_table_test.cpp -- the pay rules, first match only, with their near misses.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/game_routines.hpp"

namespace {

enum : std::int16_t { BAR = 1, BELL = 2, PLUM = 3, ORANGE = 4, CHERRY = 5 };

struct PayCase {
    std::int16_t bet, reel1, reel2, reel3, amount;
};

const PayCase kPayCases[] = {
    // One coin: cherries only, the richest rule first.
    {1, CHERRY, CHERRY, CHERRY, 10},
    {1, CHERRY, CHERRY, BAR, 5},
    {1, BELL, CHERRY, CHERRY, 5},
    {1, CHERRY, PLUM, CHERRY, 5},  // two cherries outside: 5, not 2
    {1, CHERRY, ORANGE, BELL, 2},
    {1, BAR, BAR, CHERRY, 2},
    {1, ORANGE, CHERRY, BELL, 0},  // a lone cherry in the middle pays nothing
    {1, BAR, BAR, BAR, 0},
    {1, BELL, BELL, BELL, 0},
    // Two coins: a fruit on all three, or on the middle and one side with a bar opposite.
    {2, BAR, BELL, BELL, 18},
    {2, BELL, BELL, BAR, 18},
    {2, BELL, BELL, BELL, 18},
    {2, BAR, PLUM, PLUM, 14},
    {2, PLUM, PLUM, BAR, 14},
    {2, PLUM, PLUM, PLUM, 14},
    {2, BAR, ORANGE, ORANGE, 10},
    {2, ORANGE, ORANGE, BAR, 10},
    {2, ORANGE, ORANGE, ORANGE, 10},
    {2, BELL, BAR, BELL, 0},
    {2, BAR, BELL, BAR, 0},
    {2, BAR, BAR, BELL, 0},
    {2, CHERRY, BELL, BELL, 0},
    {2, BELL, BELL, CHERRY, 0},
    {2, PLUM, PLUM, ORANGE, 0},
    {2, BAR, BAR, BAR, 0},
    {2, CHERRY, CHERRY, CHERRY, 0},
    // Three coins: three bars and nothing else.
    {3, BAR, BAR, BAR, 100},
    {3, BELL, BELL, BELL, 0},
    {3, PLUM, PLUM, PLUM, 0},
    {3, ORANGE, ORANGE, ORANGE, 0},
    {3, CHERRY, CHERRY, CHERRY, 0},
    {3, BAR, BAR, BELL, 0},
    // No rule set for other bet sizes.
    {0, CHERRY, CHERRY, CHERRY, 0},
    {4, BAR, BAR, BAR, 0},
};

TEST(GamePayTable, EveryRuleAndItsNearMisses) {
    for (const PayCase& c : kPayCases) {
        EXPECT_EQ(payout_for(c.bet, c.reel1, c.reel2, c.reel3), c.amount)
            << "bet " << c.bet << ": " << c.reel1 << " " << c.reel2 << " " << c.reel3;
    }
}

// Every triple of every bet size pays exactly what the rules written out by hand say.
TEST(GamePayTable, AllTriplesAgreeWithTheRulesInWords) {
    auto fruit_line = [](int a, int b, int c) -> int {
        for (int fruit : {BELL, PLUM, ORANGE}) {
            int pay = fruit == BELL ? 18 : fruit == PLUM ? 14 : 10;
            if (b == fruit && ((a == fruit && c == fruit) || (a == BAR && c == fruit) ||
                               (a == fruit && c == BAR)))
                return pay;
        }
        return 0;
    };
    for (std::int16_t a = 1; a <= 5; ++a)
        for (std::int16_t b = 1; b <= 5; ++b)
            for (std::int16_t c = 1; c <= 5; ++c) {
                int cherries = (a == CHERRY) + (b == CHERRY) + (c == CHERRY);
                int one = cherries == 3                  ? 10
                          : cherries == 2                ? 5
                          : (a == CHERRY || c == CHERRY) ? 2
                                                         : 0;
                int three = a == BAR && b == BAR && c == BAR ? 100 : 0;
                EXPECT_EQ(payout_for(1, a, b, c), one) << a << b << c;
                EXPECT_EQ(payout_for(2, a, b, c), fruit_line(a, b, c)) << a << b << c;
                EXPECT_EQ(payout_for(3, a, b, c), three) << a << b << c;
            }
}

}  // namespace
