// input.cpp -- the key queue and the mouse state, fed by the window and read by the game.
//
// The window thread feeds both; the program thread reads. Each has one mutex, so a reading
// of the mouse takes the buttons and the position from one and the same state.
#include "input.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

#include "events.hpp"
#include "image.hpp"

namespace platform {
namespace {

struct KeyQueue {
    std::mutex mutex;
    std::deque<std::string> keys;
};

KeyQueue& key_queue() {
    static KeyQueue instance;
    return instance;
}

struct ViewGeometry {
    bool known = false;  // false: the screen shown at its own size, at the window's corner
    int screen_width = 0, screen_height = 0;
    int picture_x = 0, picture_y = 0, picture_width = 0, picture_height = 0;
};

struct MouseState {
    std::mutex mutex;
    int buttons = 0;  // bit 0 left, bit 1 right
    int window_x = 0, window_y = 0;
    ViewGeometry view;
};

MouseState& mouse() {
    static MouseState instance;
    return instance;
}

// Window coordinate p to the nearest screen pixel, halves to even, clamped to the screen:
// s = (p − o + 0.5) / k − 0.5 with k = picture size / screen size.
std::int16_t window_to_screen(int p, int origin, int picture_size, int screen_size) {
    if (screen_size < 1) return 0;
    double k = picture_size > 0 ? static_cast<double>(picture_size) / screen_size : 1.0;
    if (picture_size <= 0) origin = 0;
    double s = std::nearbyint((p - origin + 0.5) / k - 0.5);  // default rounding: half to even
    return static_cast<std::int16_t>(std::clamp(s, 0.0, static_cast<double>(screen_size - 1)));
}

}  // namespace

std::string read_key_string() {
    std::string key;
    {
        std::lock_guard lock(key_queue().mutex);
        auto& keys = key_queue().keys;
        if (!keys.empty()) {
            key = std::move(keys.front());
            keys.pop_front();
        }
    }
    statement_boundary();
    return key;
}

void push_key(const std::string& key) {
    std::lock_guard lock(key_queue().mutex);
    auto& keys = key_queue().keys;
    if (static_cast<int>(keys.size()) < kKeyQueueSize) keys.push_back(key);
}

void clear_keys() {
    std::lock_guard lock(key_queue().mutex);
    key_queue().keys.clear();
}

void mouse_button_event(int button, bool pressed, int window_x, int window_y) {
    if (button != kLeftButton && button != kRightButton) return;  // middle button, wheel
    std::lock_guard lock(mouse().mutex);
    auto& m = mouse();
    m.buttons = pressed ? (m.buttons | button) : (m.buttons & ~button);
    m.window_x = window_x;
    m.window_y = window_y;
}

void mouse_move_event(int window_x, int window_y) {
    std::lock_guard lock(mouse().mutex);
    mouse().window_x = window_x;
    mouse().window_y = window_y;
}

void set_view_geometry(int screen_width, int screen_height, int picture_x, int picture_y,
                       int picture_width, int picture_height) {
    std::lock_guard lock(mouse().mutex);
    mouse().view = {true,      screen_width,  screen_height, picture_x,
                    picture_y, picture_width, picture_height};
}

MouseReading take_mouse_reading() {
    ScreenView shown = screen_size();  // taken first: the screen's lock is never held inside ours
    std::lock_guard lock(mouse().mutex);
    const auto& m = mouse();
    ViewGeometry view = m.view;
    if (!view.known) view = {true, shown.width, shown.height, 0, 0, shown.width, shown.height};
    MouseReading reading;
    reading.buttons = static_cast<std::int16_t>(m.buttons);
    reading.x = window_to_screen(m.window_x, view.picture_x, view.picture_width, view.screen_width);
    reading.y =
        window_to_screen(m.window_y, view.picture_y, view.picture_height, view.screen_height);
    return reading;
}

MouseReading read_mouse_state() {
    MouseReading reading = take_mouse_reading();
    statement_boundary();
    return reading;
}

void reset_input() {
    clear_keys();
    std::lock_guard lock(mouse().mutex);
    auto& m = mouse();
    m.buttons = 0;
    m.window_x = 0;
    m.window_y = 0;
    m.view = {};
}

}  // namespace platform
