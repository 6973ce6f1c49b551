// window.cpp -- the freeglut window on the main thread: opening it, its loop, its operations.
//
// freeglut and OpenGL belong to the main thread. It runs freeglut's events in a loop of its
// own that sleeps in poll() until there is work: X events on freeglut's connection, the
// Pause key's connection (window_input.cpp), or a wake from another thread (an eventfd),
// which comes with each queued operation, each newly composed frame (present.cpp), the
// dialog and the end. An idle window so costs nothing, and a frame is shown as soon as it
// is composed.
//
// Centring: the window takes a newly selected screen's size at once (the resize is queued
// when the screen is selected, before any later request), so centring after the 300 × 400
// game screen is selected centres the 300 × 400 window, not the 1600 × 900 set-up size.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "../runtime_core.hpp"
#include "real.hpp"
#include "window_parts.hpp"

namespace platform::real {

MainState main_state;

namespace {

constexpr double kLetGoWait = 0.5;  // for a window manager to let a withdrawn window go

// ---- Shared with other threads ----

std::atomic<bool> exists{false};
std::atomic<bool> failed{false};
std::atomic<bool> leaving{false};

std::mutex queue_mutex;
std::deque<std::function<void()>> queue;

// Written by any thread to wake the main thread from its poll.
const int wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

// ---- The main thread's loop ----

void take_wakes() {
    std::uint64_t count = 0;
    while (read(wake_fd, &count, sizeof count) > 0) {
    }
}

void run_queued_operations() {
    std::deque<std::function<void()>> taken;
    {
        std::lock_guard lock(queue_mutex);
        taken.swap(queue);
    }
    for (auto& operation : taken) operation();
}

// Sleeps until there is work, or for `timeout` seconds (below 0: no limit). Events that
// Xlib has already read into its queue are work too: poll() would not see them.
void wait_for_work(double timeout) {
    if (XPending(main_state.display) > 0) return;
    pollfd fds[3] = {{ConnectionNumber(main_state.display), POLLIN, 0},
                     {wake_fd, POLLIN, 0},
                     {pause_connection(), POLLIN, 0}};
    int count = fds[2].fd >= 0 ? 3 : 2;
    poll(fds, nfds_t(count), timeout < 0 ? -1 : int(std::ceil(timeout * 1000)));
}

bool loop_ends() { return main_state.closed || leaving.load(); }

// ---- Window operations, run on the main thread ----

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

// Out of full screen the window has the screen's size: the one asked for last. The size
// the window last reported may still be an older one whose notice came late (after the
// window was mapped, say), so it is not used here.
void apply_centre() {
    MainState& m = main_state;
    if (m.full_screen) return;
    int desktop_w = glutGet(GLUT_SCREEN_WIDTH), desktop_h = glutGet(GLUT_SCREEN_HEIGHT);
    glutPositionWindow((desktop_w - m.screen_w) / 2, (desktop_h - m.screen_h) / 2);
}

// A property of 32-bit values (atoms, windows, states) of the given type; empty when the
// window has none.
std::vector<unsigned long> property_values(Display* display, Window window, const char* name,
                                           Atom type) {
    std::vector<unsigned long> values;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                           &actual, &format, &count, &left, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            auto* longs = reinterpret_cast<unsigned long*>(data);  // format 32 comes as longs
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

// Whether a window manager runs that takes _NET_WM_STATE_FULLSCREEN: its check window is
// named on the root and _NET_SUPPORTED lists the state.
bool manager_has_full_screen(Display* display) {
    Window root = DefaultRootWindow(display);
    if (property_values(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return false;
    Atom wanted = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    std::vector<unsigned long> supported =
        property_values(display, root, "_NET_SUPPORTED", XA_ATOM);
    return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

// The window's top-left corner on the root window.
Rect position_on_root(Display* display, Window window) {
    Rect at;
    Window child = 0;
    if (display != nullptr && window != 0)
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &at.x, &at.y,
                              &child);
    return at;
}

// Whether a window manager has the window: it puts WM_STATE on the windows it manages, and
// sets it to WithdrawnState (0) or takes it off when it lets one go.
bool managed_now(Display* display, Window window) {
    std::vector<unsigned long> state =
        property_values(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False));
    return !state.empty() && state[0] != 0;
}

// freeglut gives the window no class, and maps it as it creates it. A window manager reads
// the class when it takes a window on, so the window is withdrawn first (and the manager
// given a moment to let it go), then mapped again with its class.
void set_class(const WindowNames& names) {
    MainState& m = main_state;
    if (m.display == nullptr || m.xwindow == 0) return;
    XWithdrawWindow(m.display, m.xwindow, DefaultScreen(m.display));
    std::string instance = names.instance, class_name = names.class_name;
    XClassHint hint{instance.data(), class_name.data()};
    XSetClassHint(m.display, m.xwindow, &hint);
    double until = monotonic_now() + kLetGoWait;
    while (managed_now(m.display, m.xwindow) && monotonic_now() < until)
        sleep_roughly_until(monotonic_now() + 0.005);
    XMapWindow(m.display, m.xwindow);
    XFlush(m.display);
}

}  // namespace

// ---- Main thread ----

// Full screen through the window manager where it offers _NET_WM_STATE_FULLSCREEN. Without
// one, freeglut's own fallback moves the window to minus its position within its parent
// (meant to undo a frame's offset; with no manager the parent is the root, so that is minus
// where it stood) and gives back only the size, leaving most of the picture off the screen.
// The window is then placed over the screen from (0, 0) by hand, and put back where it stood.
void toggle_full_screen() {
    MainState& m = main_state;
    m.full_screen = !m.full_screen;
    if (m.full_screen) {
        m.full_screen_by_hand = m.display == nullptr || !manager_has_full_screen(m.display);
        if (!m.full_screen_by_hand) return glutFullScreen();
        m.placed_before = position_on_root(m.display, m.xwindow);
        glutPositionWindow(0, 0);
        glutReshapeWindow(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    } else {
        if (m.full_screen_by_hand) {
            glutPositionWindow(m.placed_before.x, m.placed_before.y);
        } else {
            glutLeaveFullScreen();
        }
        glutReshapeWindow(m.screen_w, m.screen_h);
    }
}

// The close button (or Alt+F4, Ctrl+Break): the program ends at its next poll; an open dialog
// is woken to see it. (freeglut has no current window here, so nothing is redrawn.)
void on_close() {
    main_state.closed = true;
    request_close();
    wake_dialog();
}

bool open_window(const WindowNames& names, int* argc, char** argv) {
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
    glutCreateWindow(names.title);
    m.display = glXGetCurrentDisplay();
    m.xwindow = glXGetCurrentDrawable();
    set_class(names);
    set_up_presentation();
    set_up_input();
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutCloseFunc(on_close);
    exists.store(true);
    return true;
}

// Each round: the operations handed over, the Pause key, the newest frame (after the 60 Hz
// gate), then freeglut's events and drawing; the loop ends with the window.
void run_window_loop() {
    XFlush(main_state.display);  // the window's mapping goes out before the warm-up draw
    warm_up_presentation();
    while (!loop_ends()) {
        take_wakes();
        run_queued_operations();
        read_pause_keys();
        if (loop_ends()) break;
        double gate = present_when_changed();
        glutMainLoopEvent();
        if (loop_ends()) break;
        wait_for_work(gate);
    }
}

// ---- Other threads ----

void wake_window() {
    std::uint64_t one = 1;
    if (write(wake_fd, &one, sizeof one) < 0) {
        // the counter is full: the main thread has wakes to take anyway
    }
}

void leave_window_loop() {
    leaving.store(true);
    wake_window();
}
bool window_exists() { return exists.load(); }
bool window_failed() { return failed.load(); }
void mark_window_failed() { failed.store(true); }

void post_to_window(std::function<void()> operation) {
    {
        std::lock_guard lock(queue_mutex);
        queue.push_back(std::move(operation));
    }
    wake_window();
}

void window_set_title(const std::string& title) {
    post_to_window([title] {
        glutSetWindowTitle(title.c_str());
        glutSetIconTitle(title.c_str());
    });
}
void window_set_icon() { post_to_window(apply_icon); }
void window_follow_screen(int width, int height) {
    post_to_window([width, height] { apply_screen_size(width, height); });
}
void window_centre() { post_to_window(apply_centre); }

}  // namespace platform::real
