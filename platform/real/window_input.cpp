// window_input.cpp -- keys and the mouse from freeglut into the key queue and mouse state.
//
// While the dialog is open, keys are its own (but Alt+Enter), and the mouse state follows
// the buttons all the same. freeglut does not report Pause on X11, so the main thread reads
// it from the X keymap at each of its turns.
#include <GL/freeglut.h>
#include <X11/keysym.h>

#include <string>

#include "../input.hpp"
#include "../runtime_core.hpp"
#include "window_parts.hpp"

namespace platform::real {
namespace {

// The Pause key and the Control keys (Ctrl+Pause is Ctrl+Break), and whether Pause was down
// at the last look.
struct PauseKeys {
    KeyCode pause = 0, control_left = 0, control_right = 0;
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

bool key_down(const char keys[32], KeyCode code) {
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace

void set_up_input() {
    MainState& m = main_state;
    if (m.display != nullptr) {
        pause_keys.pause = XKeysymToKeycode(m.display, XK_Pause);
        pause_keys.control_left = XKeysymToKeycode(m.display, XK_Control_L);
        pause_keys.control_right = XKeysymToKeycode(m.display, XK_Control_R);
    }
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutPassiveMotionFunc(on_motion);
}

// Pause from the X keymap, taken on its press while our window has the focus.
void check_pause_key() {
    MainState& m = main_state;
    PauseKeys& k = pause_keys;
    if (m.display == nullptr || k.pause == 0) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m.display, &focus, &revert);
    char keys[32];
    XQueryKeymap(m.display, keys);
    bool down = key_down(keys, k.pause);
    bool ours = focus == m.xwindow || focus == PointerRoot;
    if (down && !k.pause_down && ours) {
        if (key_down(keys, k.control_left) || key_down(keys, k.control_right)) {
            on_close();
        } else {
            toggle_pause();
        }
    }
    k.pause_down = down;
}

}  // namespace platform::real
