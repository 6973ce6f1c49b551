// window_input.cpp -- keys and the mouse from freeglut into the key queue and mouse state.
//
// While the dialog is open, keys are its own (but Alt+Enter), and the mouse state follows
// the buttons all the same. freeglut does not report Pause on X11, so the platform opens an
// X connection of its own that also selects the window's key events (X lets several clients
// do so) and reads Pause from them: key events come to the window that has the focus, and a
// tap of any length is one press. With detectable auto-repeat a held key sends no releases
// between its repeats, so holding Pause toggles once.
#include <GL/freeglut.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <string>

#include "../input.hpp"
#include "../runtime_core.hpp"
#include "window_parts.hpp"

namespace platform::real {
namespace {

// The Pause key's own connection, its key code, and whether Pause is held.
struct PauseKeys {
    Display* display = nullptr;
    KeyCode pause = 0;
    bool pause_down = false;
};
PauseKeys pause_keys;

void on_keyboard(unsigned char key, int, int) {
    if (key == 13 && (glutGetModifiers() & GLUT_ACTIVE_ALT)) return toggle_full_screen();
    if (dialog_is_open()) return dialog_key(key);
    if (key == 127) return push_key(std::string("\0S", 2));  // Del has no character here
    push_key(std::string(1, static_cast<char>(key)));
}

// The PC scan code of a key without a character; 0 for keys the game never sees.
int scan_code(int special) {
    if (special >= GLUT_KEY_F1 && special <= GLUT_KEY_F10) return 59 + special - GLUT_KEY_F1;
    switch (special) {
        case GLUT_KEY_F11:
            return 133;
        case GLUT_KEY_F12:
            return 134;
        case GLUT_KEY_HOME:
            return 71;
        case GLUT_KEY_UP:
            return 72;
        case GLUT_KEY_PAGE_UP:
            return 73;
        case GLUT_KEY_LEFT:
            return 75;
        case GLUT_KEY_RIGHT:
            return 77;
        case GLUT_KEY_END:
            return 79;
        case GLUT_KEY_DOWN:
            return 80;
        case GLUT_KEY_PAGE_DOWN:
            return 81;
        case GLUT_KEY_INSERT:
            return 82;
        case GLUT_KEY_DELETE:
            return 83;
        default:
            return 0;
    }
}

void on_special(int key, int, int) {
    if (dialog_is_open()) return;
    int code = scan_code(key);
    if (code != 0) push_key(std::string(1, '\0') + static_cast<char>(code));
}

// Every press and release reaches the mouse state, the dialog open or not, so the game sees
// the buttons as they are once it is answered; only a left press that answers the dialog
// is the dialog's alone.
void on_mouse(int button, int state, int x, int y) {
    bool pressed = state == GLUT_DOWN;
    if (button == GLUT_LEFT_BUTTON && pressed && dialog_is_open() && dialog_click(x, y)) return;
    int which = button == GLUT_LEFT_BUTTON    ? kLeftButton
                : button == GLUT_RIGHT_BUTTON ? kRightButton
                                              : 0;
    if (which != 0) mouse_button_event(which, pressed, x, y);
}

void on_motion(int x, int y) { mouse_move_event(x, y); }

void open_pause_connection() {
    MainState& m = main_state;
    PauseKeys& k = pause_keys;
    if (m.xwindow == 0 || (k.display = XOpenDisplay(nullptr)) == nullptr) return;
    k.pause = XKeysymToKeycode(k.display, XK_Pause);
    XkbSetDetectableAutoRepeat(k.display, True, nullptr);
    XSelectInput(k.display, m.xwindow, KeyPressMask | KeyReleaseMask);
    XFlush(k.display);
}

}  // namespace

void set_up_input() {
    open_pause_connection();
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutPassiveMotionFunc(on_motion);
}

int pause_connection() {
    return pause_keys.display != nullptr ? ConnectionNumber(pause_keys.display) : -1;
}

// Pause toggles the hold on its press; Ctrl+Pause (Ctrl+Break) closes like the close button.
void read_pause_keys() {
    PauseKeys& k = pause_keys;
    if (k.display == nullptr) return;
    while (XPending(k.display) > 0) {
        XEvent event;
        XNextEvent(k.display, &event);
        if (event.type != KeyPress && event.type != KeyRelease) continue;
        if (k.pause == 0 || event.xkey.keycode != k.pause) continue;
        bool pressed = event.type == KeyPress && !k.pause_down;
        k.pause_down = event.type == KeyPress;
        if (!pressed) continue;
        if (event.xkey.state & ControlMask) {
            on_close();
        } else {
            toggle_pause();
        }
    }
}

}  // namespace platform::real
