// input.hpp -- the key queue and the mouse state.
//
// The window's message handling (or the headless script) feeds them; the game reads them.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The next typed key: one character ("\x1b" for Esc, "\r" Enter, "\b" Backspace, "\t" Tab),
// a zero byte and the PC scan code for a key without one, or "" when none waits.
std::string read_key_string();

// ---- Feeding (window thread or headless script) ----

constexpr int kKeyQueueSize = 15;  // a key typed while 15 wait is lost

void push_key(const std::string& key);
void clear_keys();

enum MouseButton : int { kLeftButton = 1, kRightButton = 2 };

// Window coordinates. A press sets its button, a release clears it; both move the pointer.
void mouse_button_event(int button, bool pressed, int window_x, int window_y);
void mouse_move_event(int window_x, int window_y);

// Where the screen's picture stands in the window: its size and top-left corner, and the
// screen's own size (k = picture / screen along each axis, o = the picture's edge). Until it
// is set (and after reset_input) the window shows the current screen at its own size.
void set_view_geometry(int screen_width, int screen_height, int picture_x, int picture_y,
                       int picture_width, int picture_height);

struct MouseReading {
    std::int16_t buttons = 0;  // bit 0 left, bit 1 right
    std::int16_t x = 0;        // screen pixels, clamped to the screen
    std::int16_t y = 0;
};
// One consistent reading of the newest state, mapped to screen pixels (round half to even).
MouseReading read_mouse_state();
// The same reading without the statement boundary: for the platform's own use inside an
// operation (the INT 33h service runs in the middle of a machine-code call).
MouseReading take_mouse_reading();

void reset_input();

}  // namespace platform
