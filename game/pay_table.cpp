// pay_table.cpp -- the fifteen pay rules and the settlement of a finished spin.
//
// The bet picks the rule set; the first rule of the set that holds pays, and nothing else.
// A win adds its amount on top of the bet already spent.
#include <cstdint>

#include "game/game_routines.hpp"
#include "game/game_state.hpp"
#include "platform/platform.hpp"

namespace {

enum Symbol : std::int16_t { kAny = 0, kBar = 1, kBell = 2, kPlum = 3, kOrange = 4, kCherry = 5 };
enum Join : bool { kAnd = false, kOr = true };

struct PayRule {
    std::int16_t bet;
    Join join;             // every named reel must match (and), or one of them (or)
    std::int16_t reel[3];  // the symbol each reel must show; kAny names no reel
    std::int16_t amount;
};

constexpr PayRule pay_table[] = {
    {1, kAnd, {kCherry, kCherry, kCherry}, 10}, {1, kAnd, {kCherry, kCherry, kAny}, 5},
    {1, kAnd, {kAny, kCherry, kCherry}, 5},     {1, kAnd, {kCherry, kAny, kCherry}, 5},
    {1, kOr, {kCherry, kAny, kCherry}, 2},      {2, kAnd, {kBar, kBell, kBell}, 18},
    {2, kAnd, {kBell, kBell, kBar}, 18},        {2, kAnd, {kBell, kBell, kBell}, 18},
    {2, kAnd, {kBar, kPlum, kPlum}, 14},        {2, kAnd, {kPlum, kPlum, kBar}, 14},
    {2, kAnd, {kPlum, kPlum, kPlum}, 14},       {2, kAnd, {kBar, kOrange, kOrange}, 10},
    {2, kAnd, {kOrange, kOrange, kBar}, 10},    {2, kAnd, {kOrange, kOrange, kOrange}, 10},
    {3, kAnd, {kBar, kBar, kBar}, 100},
};

bool rule_holds(const PayRule& rule, const std::int16_t (&shown)[3]) {
    bool all = true;
    bool one = false;
    for (int i = 0; i < 3; ++i) {
        if (rule.reel[i] == kAny) continue;
        bool match = shown[i] == rule.reel[i];
        all = all && match;
        one = one || match;
    }
    return rule.join == kOr ? one : all;
}

}  // namespace

std::int16_t payout_for(std::int16_t bet, std::int16_t reel1, std::int16_t reel2,
                        std::int16_t reel3) {
    const std::int16_t shown[3] = {reel1, reel2, reel3};
    for (const PayRule& rule : pay_table) {
        if (rule.bet == bet && rule_holds(rule, shown)) return rule.amount;
    }
    return 0;
}

void settle_payout() {
    std::int16_t amount =
        payout_for(game.bet_size, game.reel_result(1), game.reel_result(2), game.reel_result(3));
    if (amount == 0) return;  // a losing spin changes nothing, not even the log
    game.wallet = wallet_plus(game.wallet, amount);
    show_wallet();
    game.coins_won = total_plus(game.coins_won, amount);
    save_log();
}
