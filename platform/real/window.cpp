// window.cpp -- the freeglut window on the main thread: presentation, input, the dialog.
//
// freeglut and OpenGL belong to the main thread. Other threads hand it operations through a
// small queue, which a freeglut timer empties every few milliseconds; the same timer shows a
// newly composed frame (at most 60 a second, and only when it changed) and reads the Pause
// key from the X keymap, since freeglut does not report Pause on X11.
//
// Centring: the window takes a newly selected screen's size at once (the resize is queued
// when the screen is selected, before any later request), so centring after the 300 × 400
// game screen is selected centres the 300 × 400 window, not the 1600 × 900 set-up size.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "../input.hpp"
#include "../runtime_core.hpp"
#include "../text.hpp"
#include "real.hpp"

namespace platform {
extern const std::uint32_t kIconPixels[256 * 256];  // the asset maker's icon, 0xAARRGGBB
}

namespace platform::real {
namespace {

constexpr int kStartWidth = 640;
constexpr int kStartHeight = 400;
constexpr int kTurnMs = 4;                   // the main thread's turn for queued operations
constexpr double kFrameInterval = 1.0 / 60;  // presentation at up to 60 frames a second

// ---- Shared with other threads ----

std::atomic<bool> exists{false};
std::atomic<bool> failed{false};
std::atomic<bool> leaving{false};

std::mutex queue_mutex;
std::deque<std::function<void()>> queue;

std::mutex frame_mutex;
std::vector<std::uint32_t> newest_pixels;
int newest_width = 0, newest_height = 0;
std::uint64_t newest_id = 0;

// The open dialog and its answer.
std::mutex dialog_mutex;
std::condition_variable dialog_answered;
Dialog open_dialog;
bool dialog_open = false;
std::uint64_t dialog_id = 0;
int dialog_answer = -1;

// ---- The main thread's own ----

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct MainState {
    int window_id = 0;
    Display* display = nullptr;
    Window xwindow = 0;
    int window_w = kStartWidth, window_h = kStartHeight;  // the size asked for or reported
    int screen_w = kStartWidth, screen_h = kStartHeight;  // the screen being shown
    bool full_screen = false;
    std::vector<std::uint32_t> frame;  // the newest frame, copied out
    int frame_w = 0, frame_h = 0;
    std::uint64_t shown_frame = 0;
    std::uint64_t shown_dialog = 0;
    double last_present = 0;
    Rect picture;                      // where the screen's picture stands in the window
    std::vector<Rect> dialog_buttons;  // in screen pixels
    std::vector<std::uint32_t> composed;
    GLuint texture = 0;
    KeyCode pause_key = 0, control_left = 0, control_right = 0;
    bool pause_down = false;
};
MainState main_state;

// ---- Presentation ----

// Set once the window has been closed: freeglut destroys it right after the close callback,
// and any call that needs a current window would then end the process.
bool window_closed = false;

void redisplay() {
    if (!window_closed && glutGetWindow() != 0) glutPostRedisplay();
}

// The screen's picture scaled into the window with its proportions kept (black bars).
Rect fit_picture(int screen_w, int screen_h, int window_w, int window_h) {
    if (screen_w <= 0 || screen_h <= 0) return {0, 0, window_w, window_h};
    if (screen_w == window_w && screen_h == window_h) return {0, 0, window_w, window_h};
    double scale = std::min(double(window_w) / screen_w, double(window_h) / screen_h);
    int w = std::max(1, int(std::lround(screen_w * scale)));
    int h = std::max(1, int(std::lround(screen_h * scale)));
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

void update_view_geometry() {
    MainState& m = main_state;
    Rect picture = fit_picture(m.screen_w, m.screen_h, m.window_w, m.window_h);
    m.picture = picture;
    set_view_geometry(m.screen_w, m.screen_h, picture.x, picture.y, picture.w, picture.h);
}

bool take_newest_frame() {
    MainState& m = main_state;
    std::lock_guard lock(frame_mutex);
    if (newest_id == m.shown_frame) return false;
    m.frame = newest_pixels;
    m.frame_w = newest_width;
    m.frame_h = newest_height;
    m.shown_frame = newest_id;
    return true;
}

void fill_rect(std::vector<std::uint32_t>& pixels, int width, int height, Rect r,
               std::uint32_t colour) {
    for (int y = std::max(0, r.y); y < std::min(height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(width, r.x + r.w); ++x)
            pixels[std::size_t(y) * width + x] = colour;
}

void draw_text(std::vector<std::uint32_t>& pixels, int width, int height, int x, int y,
               const std::string& text, std::uint32_t colour) {
    for (unsigned char c : text) {
        const std::uint8_t* glyph = font_glyph(c);
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 8; ++column) {
                int px = x + column, py = y + row;
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                if (glyph[row] & (0x80 >> column)) pixels[std::size_t(py) * width + px] = colour;
            }
        x += 8;
    }
}

// Draws the open dialog into `composed` (a copy of the frame) and notes its buttons.
void draw_dialog(const Dialog& dialog) {
    MainState& m = main_state;
    int width = m.frame_w, height = m.frame_h;
    int columns = std::max(4, width / 8 - 2);
    std::vector<std::string> lines;
    std::size_t longest = 0;
    for (std::string line : dialog.lines) {
        if (int(line.size()) > columns) line.resize(columns);
        longest = std::max(longest, line.size());
        lines.push_back(line);
    }
    std::string buttons_row;
    for (const auto& button : dialog.buttons) buttons_row += "[ " + button + " ]  ";
    longest = std::max(longest, buttons_row.size());
    int box_w = std::min(width, int(longest) * 8 + 16);
    int box_h = std::min(height, int(lines.size() + 1) * 16 + 32);
    Rect box{(width - box_w) / 2, (height - box_h) / 2, box_w, box_h};
    fill_rect(m.composed, width, height, box, 0xFFFFFFFF);
    fill_rect(m.composed, width, height, {box.x + 2, box.y + 2, box.w - 4, box.h - 4}, 0xFF000080);
    int y = box.y + 8;
    for (const auto& line : lines) {
        draw_text(m.composed, width, height, box.x + 8, y, line, 0xFFFFFFFF);
        y += 16;
    }
    y += 8;
    int x = box.x + 8;
    m.dialog_buttons.clear();
    for (const auto& button : dialog.buttons) {
        std::string label = "[ " + button + " ]";
        Rect r{x, y, int(label.size()) * 8, 16};
        fill_rect(m.composed, width, height, r, 0xFFC0C0C0);
        draw_text(m.composed, width, height, x, y, label, 0xFF000000);
        m.dialog_buttons.push_back(r);
        x += int(label.size() + 2) * 8;
    }
}

void upload(const std::vector<std::uint32_t>& pixels, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, main_state.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // RGB8: the alpha byte is not applied, the screen shows opaque.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
}

void on_display() {
    MainState& m = main_state;
    take_newest_frame();
    glViewport(0, 0, m.window_w, m.window_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bool with_dialog = false;
    {
        std::lock_guard lock(dialog_mutex);
        m.shown_dialog = dialog_id;
        with_dialog = dialog_open;
        if (with_dialog && m.frame_w == 0) {  // no screen yet: the dialog on black
            m.frame.assign(std::size_t(m.window_w) * m.window_h, 0);
            m.frame_w = m.window_w;
            m.frame_h = m.window_h;
        }
        if (with_dialog) {
            m.composed = m.frame;
            draw_dialog(open_dialog);
        }
    }
    if (!with_dialog) m.dialog_buttons.clear();
    if (m.frame_w > 0 && m.frame_h > 0) {
        upload(with_dialog ? m.composed : m.frame, m.frame_w, m.frame_h);
        Rect p = m.picture;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, m.window_w, m.window_h, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(p.x, p.y);
        glTexCoord2f(1, 0);
        glVertex2i(p.x + p.w, p.y);
        glTexCoord2f(1, 1);
        glVertex2i(p.x + p.w, p.y + p.h);
        glTexCoord2f(0, 1);
        glVertex2i(p.x, p.y + p.h);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }
    glutSwapBuffers();
    m.last_present = monotonic_now();
}

void on_reshape(int width, int height) {
    main_state.window_w = width;
    main_state.window_h = height;
    update_view_geometry();
    redisplay();
}

// ---- The dialog's answers ----

void answer_dialog(int answer) {
    {
        std::lock_guard lock(dialog_mutex);
        if (!dialog_open) return;
        dialog_open = false;
        dialog_answer = answer;
        ++dialog_id;
    }
    main_state.dialog_buttons.clear();
    dialog_answered.notify_all();
    redisplay();
}

bool dialog_is_open() {
    std::lock_guard lock(dialog_mutex);
    return dialog_open;
}

int dialog_buttons_count() {
    std::lock_guard lock(dialog_mutex);
    return int(open_dialog.buttons.size());
}

void dialog_key(unsigned char key) {
    int last = std::max(0, dialog_buttons_count() - 1);
    if (key == 'y' || key == 'Y' || key == 13) answer_dialog(0);
    if (key == 'n' || key == 'N' || key == 27) answer_dialog(last);
}

// A click on the dialog, mapped to screen pixels as the game's mouse is. The pointer stands
// there anyway; the press itself is the dialog's and never reaches the game.
void dialog_click(int x, int y) {
    mouse_move_event(x, y);
    MouseReading at = take_mouse_reading();
    const std::vector<Rect>& buttons = main_state.dialog_buttons;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(at.x, at.y)) return answer_dialog(int(i));
}

// ---- Keyboard and mouse ----

void toggle_full_screen() {
    MainState& m = main_state;
    m.full_screen = !m.full_screen;
    if (m.full_screen) {
        glutFullScreen();
    } else {
        glutLeaveFullScreen();
        glutReshapeWindow(m.screen_w, m.screen_h);
    }
}

void on_keyboard(unsigned char key, int, int) {
    if (dialog_is_open()) return dialog_key(key);
    if (key == 13 && (glutGetModifiers() & GLUT_ACTIVE_ALT)) return toggle_full_screen();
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

void on_mouse(int button, int state, int x, int y) {
    if (dialog_is_open()) {
        if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) dialog_click(x, y);
        return;
    }
    int which = button == GLUT_LEFT_BUTTON    ? kLeftButton
                : button == GLUT_RIGHT_BUTTON ? kRightButton
                                              : 0;
    if (which != 0) mouse_button_event(which, state == GLUT_DOWN, x, y);
}

void on_motion(int x, int y) { mouse_move_event(x, y); }

// The close button (or Alt+F4): the program ends at its next poll; an open dialog is woken
// to see it. (freeglut has no current window here, so nothing is redrawn.)
void on_close() {
    window_closed = true;
    request_close();
    std::lock_guard lock(dialog_mutex);
    dialog_answered.notify_all();
}

bool key_down(const char keys[32], KeyCode code) {
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

// Pause from the X keymap (freeglut never reports it); Ctrl+Pause is Ctrl+Break.
void check_pause_key() {
    MainState& m = main_state;
    if (m.display == nullptr || m.pause_key == 0) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m.display, &focus, &revert);
    char keys[32];
    XQueryKeymap(m.display, keys);
    bool down = key_down(keys, m.pause_key);
    bool ours = focus == m.xwindow || focus == PointerRoot;
    if (down && !m.pause_down && ours) {
        if (key_down(keys, m.control_left) || key_down(keys, m.control_right)) {
            on_close();
        } else {
            toggle_pause();
        }
    }
    m.pause_down = down;
}

// ---- The main thread's turn ----

void run_queued_operations() {
    std::deque<std::function<void()>> taken;
    {
        std::lock_guard lock(queue_mutex);
        taken.swap(queue);
    }
    for (auto& operation : taken) operation();
}

void present_when_changed() {
    MainState& m = main_state;
    if (monotonic_now() - m.last_present < kFrameInterval) return;
    bool changed;
    {
        std::lock_guard lock(frame_mutex);
        changed = newest_id != m.shown_frame;
    }
    {
        std::lock_guard lock(dialog_mutex);
        changed = changed || dialog_id != m.shown_dialog;
    }
    if (changed) redisplay();
}

void on_turn(int) {
    if (window_closed) return;  // the loop ends with the window
    if (leaving.load()) {
        glutLeaveMainLoop();
        return;
    }
    run_queued_operations();
    check_pause_key();
    present_when_changed();
    glutTimerFunc(kTurnMs, on_turn, 0);
}

// ---- Window operations, run on the main thread ----

void apply_icon() {
    MainState& m = main_state;
    if (m.display == nullptr || m.xwindow == 0) return;
    // _NET_WM_ICON: width, height, then ARGB pixels, for 256, 32 and 16 pixels square.
    std::vector<unsigned long> data;
    for (int size : {256, 32, 16}) {
        int step = 256 / size;
        data.push_back(size);
        data.push_back(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                unsigned sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < step; ++dy)
                    for (int dx = 0; dx < step; ++dx) {
                        std::uint32_t p = kIconPixels[(y * step + dy) * 256 + x * step + dx];
                        for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                    }
                unsigned long pixel = 0;
                for (int c = 0; c < 4; ++c)
                    pixel |= (unsigned long)(sum[c] / (step * step)) << (8 * c);
                data.push_back(pixel);
            }
    }
    Atom icon = XInternAtom(m.display, "_NET_WM_ICON", False);
    XChangeProperty(m.display, m.xwindow, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    XFlush(m.display);
}

void apply_screen_size(int width, int height) {
    MainState& m = main_state;
    m.screen_w = width;
    m.screen_h = height;
    if (!m.full_screen) {
        glutReshapeWindow(width, height);
        m.window_w = width;
        m.window_h = height;
    }
    update_view_geometry();
}

void apply_centre() {
    MainState& m = main_state;
    if (m.full_screen) return;
    int desktop_w = glutGet(GLUT_SCREEN_WIDTH), desktop_h = glutGet(GLUT_SCREEN_HEIGHT);
    glutPositionWindow((desktop_w - m.window_w) / 2, (desktop_h - m.window_h) / 2);
}

}  // namespace

// ---- Main thread ----

bool open_window(int* argc, char** argv) {
    const char* name = std::getenv("DISPLAY");
    Display* probe = XOpenDisplay(nullptr);
    if (probe == nullptr) {
        std::fprintf(stderr, "slot-machine: cannot open the display \"%s\"; the game needs X11.\n",
                     name != nullptr ? name : "");
        return false;
    }
    glutInit(argc, argv);
    XCloseDisplay(probe);  // only now: a server that resets with its last client stays up
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE)) {
        std::fprintf(stderr, "slot-machine: the display offers no fitting OpenGL visual.\n");
        return false;
    }
    glutInitWindowSize(kStartWidth, kStartHeight);
    MainState& m = main_state;
    m.window_id = glutCreateWindow("slot-machine");
    m.display = glXGetCurrentDisplay();
    m.xwindow = glXGetCurrentDrawable();
    if (m.display != nullptr) {
        m.pause_key = XKeysymToKeycode(m.display, XK_Pause);
        m.control_left = XKeysymToKeycode(m.display, XK_Control_L);
        m.control_right = XKeysymToKeycode(m.display, XK_Control_R);
    }
    glGenTextures(1, &m.texture);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutPassiveMotionFunc(on_motion);
    glutCloseFunc(on_close);
    glutTimerFunc(kTurnMs, on_turn, 0);
    update_view_geometry();
    exists.store(true);
    return true;
}

void run_window_loop() { glutMainLoop(); }

// ---- Other threads ----

void leave_window_loop() { leaving.store(true); }
bool window_exists() { return exists.load(); }
bool window_failed() { return failed.load(); }
void mark_window_failed() { failed.store(true); }

void post_to_window(std::function<void()> operation) {
    std::lock_guard lock(queue_mutex);
    queue.push_back(std::move(operation));
}

void window_set_title(const std::string& title) {
    post_to_window([title] { glutSetWindowTitle(title.c_str()); });
}
void window_set_icon() { post_to_window(apply_icon); }
void window_follow_screen(int width, int height) {
    post_to_window([width, height] { apply_screen_size(width, height); });
}
void window_centre() { post_to_window(apply_centre); }

void publish_frame(std::vector<std::uint32_t>& pixels, int width, int height) {
    std::lock_guard lock(frame_mutex);
    newest_pixels.swap(pixels);
    newest_width = width;
    newest_height = height;
    ++newest_id;
}

int show_dialog(const Dialog& dialog) {
    if (!window_exists()) return 0;
    std::unique_lock lock(dialog_mutex);
    open_dialog = dialog;
    dialog_open = true;
    dialog_answer = -1;
    ++dialog_id;
    // Closing the window also answers (with the last button); check it now and then.
    while (dialog_open) {
        dialog_answered.wait_for(lock, std::chrono::milliseconds(50));
        if (dialog_open && close_requested()) {
            dialog_open = false;
            ++dialog_id;
            dialog_answer = -1;
        }
    }
    int last = int(dialog.buttons.size()) - 1;
    return dialog_answer < 0 ? std::max(0, last) : dialog_answer;
}

}  // namespace platform::real
