// game.hpp -- the game's entry point, started by the platform on the program thread.
#pragma once

// The window's title, which the game sets at start; the window is created with it too.
inline constexpr const char* kGameTitle = "Vantor 9062 Slot Machine";

// Runs the start-up and then the main loop; never returns (the program ends through the
// platform).
void game_main();
