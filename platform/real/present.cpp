// present.cpp -- the composed frames shown in the window, scaled with nearest sampling.
//
// The housekeeping thread composes each changed screen straight into the one frame buffer
// it shares with the main thread and wakes it; the main thread uploads the newest frame from
// that buffer at once, at up to 60 frames a second, and only when it (or the dialog) has
// changed, so an idle game costs next to nothing. The buffer is the only copy of the screen
// between the screen and the texture; its mutex is taken before the screen's, so a drawing
// step never waits for an upload. A frame of another size than the screen the window now
// follows is a stale one (the set-up screen's, composed before the switch) and is not shown.
// The texture's storage is made once per size and filled with glTexSubImage2D; a first draw
// at start-up pays the software renderer's first-use cost before the game's first frame
// comes.
#include <GL/freeglut.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "../image.hpp"
#include "../input.hpp"
#include "real.hpp"
#include "window_parts.hpp"

namespace platform::real {
namespace {

constexpr double kFrameInterval = 1.0 / 60;  // presentation at up to 60 frames a second

// The newest composed frame, shared with the housekeeping thread.
std::mutex frame_mutex;  // taken before the screen's mutex, never after it
std::vector<std::uint32_t> newest_pixels;
int newest_width = 0, newest_height = 0;
std::uint64_t newest_id = 0;

// The main thread's side: the frame last taken, when it was shown, the texture's size.
std::uint64_t shown_frame = 0;
double last_present = 0;
int texture_w = 0, texture_h = 0;
std::atomic<std::uint64_t> presents{0};

// The screen's picture scaled into the window with its proportions kept (black bars).
Rect fit_picture(int screen_w, int screen_h, int window_w, int window_h) {
    if (screen_w <= 0 || screen_h <= 0) return {0, 0, window_w, window_h};
    if (screen_w == window_w && screen_h == window_h) return {0, 0, window_w, window_h};
    double scale = std::min(double(window_w) / screen_w, double(window_h) / screen_h);
    int w = std::max(1, int(std::lround(screen_w * scale)));
    int h = std::max(1, int(std::lround(screen_h * scale)));
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

// A newly composed frame of the screen the window shows; the frame mutex must be held.
bool newest_frame_waits() {
    const MainState& m = main_state;
    return newest_id != shown_frame && newest_width == m.screen_w && newest_height == m.screen_h;
}

// Takes the newest frame when it waits, and gives the pixels of the frame last taken while
// the shared buffer still holds them (nullptr once a frame of another size has replaced
// them). The frame mutex must be held.
const std::uint32_t* take_newest_frame() {
    MainState& m = main_state;
    if (newest_frame_waits()) {
        m.frame_w = newest_width;
        m.frame_h = newest_height;
        shown_frame = newest_id;
    }
    bool held = m.frame_w > 0 && m.frame_w == newest_width && m.frame_h == newest_height;
    return held ? newest_pixels.data() : nullptr;
}

// True when the texture took a new size.
bool upload(const std::uint32_t* pixels, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, main_state.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (width != texture_w || height != texture_h) {
        // RGB8: the alpha byte is not applied, the screen shows opaque.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        texture_w = width;
        texture_h = height;
        return true;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels);
    return false;
}

void draw_picture(const Rect& p) {
    MainState& m = main_state;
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

}  // namespace

void set_up_presentation() {
    MainState& m = main_state;
    glGenTextures(1, &m.texture);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    update_view_geometry();
}

// The first textured draw, on black and never shown: the renderer sets up its texture path
// now, while the program thread sets up the game, not at the game's first frame.
void warm_up_presentation() {
    MainState& m = main_state;
    std::vector<std::uint32_t> black(std::size_t(m.window_w) * m.window_h, 0);
    upload(black.data(), m.window_w, m.window_h);
    draw_picture(m.picture);
    glFinish();
}

void redisplay() {
    if (!main_state.closed && glutGetWindow() != 0) glutPostRedisplay();
}

void update_view_geometry() {
    MainState& m = main_state;
    Rect picture = fit_picture(m.screen_w, m.screen_h, m.window_w, m.window_h);
    m.picture = picture;
    set_view_geometry(m.screen_w, m.screen_h, picture.x, picture.y, picture.w, picture.h);
}

void on_display() {
    MainState& m = main_state;
    glViewport(0, 0, m.window_w, m.window_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bool drawn = false, resized = false;
    {
        std::lock_guard lock(frame_mutex);
        const std::uint32_t* frame = take_newest_frame();
        const std::vector<std::uint32_t>* with_dialog = compose_dialog(frame);
        // A frame of another screen than the one shown is left out: the window stays black
        // until the screen's own first frame comes.
        bool fits = m.frame_w == m.screen_w && m.frame_h == m.screen_h;
        const std::uint32_t* shown = with_dialog != nullptr ? with_dialog->data()
                                     : fits                 ? frame
                                                            : nullptr;
        if (shown != nullptr) {
            resized = upload(shown, m.frame_w, m.frame_h);
            drawn = true;
        }
    }
    if (drawn) draw_picture(m.picture);
    glutSwapBuffers();
    // The first frame of a new size has replaced every frame buffer and the texture of the
    // old size: give their memory back (the allocator keeps freed blocks of the threads'
    // heaps otherwise, about 12 MB after the 1600 × 900 set-up screen).
    if (resized) malloc_trim(0);
    last_present = monotonic_now();
    presents.fetch_add(1, std::memory_order_relaxed);
}

void on_reshape(int width, int height) {
    main_state.window_w = width;
    main_state.window_h = height;
    update_view_geometry();
    redisplay();
}

double present_when_changed() {
    bool changed;
    {
        std::lock_guard lock(frame_mutex);
        changed = newest_frame_waits();
    }
    if (!changed && !dialog_changed_since_drawn()) return -1;
    double wait = last_present + kFrameInterval - monotonic_now();
    if (wait > 0) return wait;
    redisplay();
    return -1;
}

// A screen equal to the newest frame makes no new frame: drawing steps other than pictures
// and blocks count as changes whatever they drew. A buffer of another size is replaced, so
// none of the set-up screen's size outlives its frames.
void compose_frame(std::uint64_t& generation) {
    bool differed = false;
    {
        std::lock_guard lock(frame_mutex);
        copy_screen_if_changed(newest_pixels, newest_width, newest_height, generation, &differed);
        if (differed) ++newest_id;
    }
    if (differed) wake_window();
}

std::uint64_t frames_presented() { return presents.load(std::memory_order_relaxed); }

}  // namespace platform::real
