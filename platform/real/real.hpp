// real.hpp -- the real backend's inner parts: clock, window, dialog. Internal to platform/real.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../backend.hpp"
#include "../runtime.hpp"

namespace platform::real {

// ---- The clock (any thread) ----
double monotonic_now();
double time_of_day_now();
// Sleeps to an absolute monotonic deadline: the kernel sleep for what it can hit, a short
// spin for the rest (the oversleep it has been seeing lately).
void sleep_until(double deadline);
// The kernel sleep alone, for waits that need not end closely.
void sleep_roughly_until(double deadline);
// Asks the kernel for the finest timer slack on the calling thread.
void use_fine_timer_slack();

// The backend the real runtime installs: this clock, the window below.
Backend& backend();

// ---- The window (main thread) ----
// Opens the 640 × 400 window with its title and class; false (after a message on stderr)
// without a display or a fitting visual.
bool open_window(const WindowNames& names, int* argc, char** argv);
// Runs freeglut's loop until the window is closed or leave_window_loop is called.
void run_window_loop();

// ---- From other threads ----
void leave_window_loop();  // at once: the main thread is woken
void wake_window();        // wakes the main thread to look at its work
bool window_exists();
bool window_failed();
void mark_window_failed();
// Hands an operation to the main thread and wakes it; it runs there at once.
void post_to_window(std::function<void()> operation);
void window_set_title(const std::string& title);
void window_set_icon();
void window_follow_screen(int width, int height);
void window_centre();

// Copies the screen, when it has changed since `generation`, into the frame the window
// shows next, and wakes the main thread when that frame differs (housekeeping thread).
void compose_frame(std::uint64_t& generation);
// How many frames the window has presented so far (for the runtime's tests).
std::uint64_t frames_presented();

// Shows a dialog over the game's picture and waits for the answer (program thread). The
// first button is the one Y, Enter and a click on it choose; the second (if any) is the
// one N and Esc choose. Returns the index of the chosen button; closing the window chooses
// the last. Without a window, returns 0 at once.
struct Dialog {
    std::vector<std::string> lines;
    std::vector<std::string> buttons;
};
int show_dialog(const Dialog& dialog);

}  // namespace platform::real
