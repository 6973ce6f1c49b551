// input_standin.cpp -- stand-in for the core's key queue and mouse state until it is merged.
#include <cmath>
#include <deque>
#include <mutex>

#include "events.hpp"
#include "input.hpp"

namespace platform {
namespace {

// One mutex guards the key queue, the buttons, the pointer and the view geometry, so feeding and
// reading may happen on different threads.
std::mutex input_mutex;
std::deque<std::string> keys;
int held = 0, pointer_x = 0, pointer_y = 0;
int view_screen_w = 640, view_screen_h = 400, view_x = 0, view_y = 0, view_w = 640, view_h = 400;

// Maps pixel centres, then clamps to 0..screen - 1. With a picture of 1280 for a screen of 640, k
// is 2 and p = 5 gives 5.5 / 2 - 0.5 = 2.25, so pixel 2. With a picture of 320, p = 1 gives
// exactly 2.5, which the default rounding mode takes to the even 2.
int to_screen(int p, int origin, int picture, int screen) {
    double k = double(picture) / screen;
    double s = std::nearbyint((p - origin + 0.5) / k - 0.5);
    if (s < 0) s = 0;
    if (s > screen - 1) s = screen - 1;
    return int(s);
}

}  // namespace

std::string read_key_string() {
    std::string key;
    {
        std::lock_guard lock(input_mutex);
        if (!keys.empty()) {
            key = keys.front();
            keys.pop_front();
        }
    }
    // Called after the lock is released, so keys can still be pushed while the boundary runs.
    statement_boundary();
    return key;
}

void push_key(const std::string& key) {
    std::lock_guard lock(input_mutex);
    // A full queue drops the new key and keeps the older ones in order.
    if (keys.size() < kKeyQueueSize) keys.push_back(key);
}

void clear_keys() {
    std::lock_guard lock(input_mutex);
    keys.clear();
}

void mouse_button_event(int button, bool pressed, int window_x, int window_y) {
    std::lock_guard lock(input_mutex);
    // Each button is its own bit: with both held (3), releasing the left (1) leaves 2.
    held = pressed ? (held | button) : (held & ~button);
    pointer_x = window_x;
    pointer_y = window_y;
}

void mouse_move_event(int window_x, int window_y) {
    std::lock_guard lock(input_mutex);
    pointer_x = window_x;
    pointer_y = window_y;
}

void set_view_geometry(int screen_width, int screen_height, int picture_x, int picture_y,
                       int picture_width, int picture_height) {
    std::lock_guard lock(input_mutex);
    view_screen_w = screen_width;
    view_screen_h = screen_height;
    view_x = picture_x;
    view_y = picture_y;
    view_w = picture_width;
    view_h = picture_height;
}

MouseReading read_mouse_state() {
    std::lock_guard lock(input_mutex);
    // The pointer is stored in window coordinates and mapped only here, so a changed view geometry
    // applies even when the mouse has not moved since.
    return {static_cast<std::int16_t>(held),
            static_cast<std::int16_t>(to_screen(pointer_x, view_x, view_w, view_screen_w)),
            static_cast<std::int16_t>(to_screen(pointer_y, view_y, view_h, view_screen_h))};
}

void reset_input() {
    std::lock_guard lock(input_mutex);
    // Cleared directly because clear_keys would lock the same non-recursive mutex again.
    keys.clear();
    held = pointer_x = pointer_y = 0;
}

}  // namespace platform
