// Placeholder until the game is written.
#include "game/game.hpp"
#include "platform/platform.hpp"
void game_main() { platform::end_program(); }
