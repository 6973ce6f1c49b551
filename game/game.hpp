// game.hpp -- the game's entry point, started by the platform on the program thread.
#pragma once

// Runs the start-up and then the main loop; never returns (the program ends through the
// platform).
void game_main();
