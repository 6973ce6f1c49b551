// window_parts.hpp -- what the window's files share on the main thread.
//
// The window is split by subject: window.cpp opens it, runs its loop and carries out the
// operations other threads hand it; present.cpp shows the composed frames; dialog.cpp draws
// the error dialog and takes its answers; window_input.cpp maps keys, the mouse and the
// Pause key; icon.cpp puts the icon on the window. Internal to platform/real.
#pragma once

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace platform::real {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

constexpr int kStartWidth = 640;
constexpr int kStartHeight = 400;

// The window as the main thread keeps it; no other thread touches this.
struct MainState {
    Display* display = nullptr;
    Window xwindow = 0;
    int window_w = kStartWidth, window_h = kStartHeight;  // the size asked for or reported
    int screen_w = kStartWidth, screen_h = kStartHeight;  // the screen being shown
    bool full_screen = false;
    bool full_screen_by_hand = false;  // placed over the screen ourselves, without a manager
    Rect placed_before;                // where the window stood before that (x and y)
    int frame_w = 0, frame_h = 0;      // the size of the frame last taken
    Rect picture;  // where the screen's picture stands in the window
    GLuint texture = 0;
    // Set once the window has been closed: freeglut destroys it right after the close
    // callback, and any call that needs a current window would then end the process.
    bool closed = false;
};
extern MainState main_state;

// ---- Presentation (present.cpp) ----
void set_up_presentation();
void warm_up_presentation();  // once the program thread may go on with its set-up
void redisplay();
void update_view_geometry();  // after a change of the window's or the screen's size
void on_display();
void on_reshape(int width, int height);
// Asks for a redraw when there is a new picture and the 60 Hz gate is open; the seconds
// until the gate opens for a picture that waits, or -1 when nothing waits or it is drawn.
double present_when_changed();

// ---- The dialog (dialog.cpp) ----
bool dialog_is_open();
bool dialog_changed_since_drawn();
// Draws the open dialog over `frame` (the frame last taken, frame_w × frame_h; nullptr when
// it is gone: black then); the pixels to show, or nullptr without a dialog.
const std::vector<std::uint32_t>* compose_dialog(const std::uint32_t* frame);
void dialog_key(unsigned char key);
bool dialog_click(int x, int y);  // true when the press answered the dialog
void wake_dialog();  // the window was closed: the waiting dialog sees it

// ---- Keyboard, mouse and the Pause key (window_input.cpp) ----
void set_up_input();
int pause_connection();  // the Pause key's X connection to poll, or -1
void read_pause_keys();  // acts on the Pause key presses that have come

// ---- The icon (icon.cpp) ----
void apply_icon();

// ---- The window (window.cpp) ----
void toggle_full_screen();
void on_close();

}  // namespace platform::real
