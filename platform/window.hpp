// window.hpp -- the game's requests to its window.
//
// The window belongs to the platform's main thread; these calls hand the request to it.
#pragma once

#include <string>

namespace platform {

// Puts the program's own icon on the window (large and small sizes). First waits, in steps
// of 100 ms, until the window exists.
void set_window_icon();

void set_window_title(const std::string& title);

enum class WindowPlacement { Centre };
// Centring: waits like set_window_icon, then puts the top-left corner at
// ((desktop width − window width) / 2, (desktop height − window height) / 2), toward zero.
void move_window(WindowPlacement placement);

}  // namespace platform
