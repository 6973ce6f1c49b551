// present.cpp -- the composed frames shown in the window, scaled with nearest sampling.
//
// The housekeeping thread publishes each newly composed frame; the main thread shows the
// newest one at up to 60 frames a second, and only when it (or the dialog) has changed, so
// an idle game costs next to nothing.
#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "../input.hpp"
#include "real.hpp"
#include "window_parts.hpp"

namespace platform::real {
namespace {

constexpr double kFrameInterval = 1.0 / 60;  // presentation at up to 60 frames a second

// The newest composed frame, shared with the housekeeping thread.
std::mutex frame_mutex;
std::vector<std::uint32_t> newest_pixels;
int newest_width = 0, newest_height = 0;
std::uint64_t newest_id = 0;

// The main thread's side: the frame last taken and when it was shown.
std::uint64_t shown_frame = 0;
double last_present = 0;

// The screen's picture scaled into the window with its proportions kept (black bars).
Rect fit_picture(int screen_w, int screen_h, int window_w, int window_h) {
    if (screen_w <= 0 || screen_h <= 0) return {0, 0, window_w, window_h};
    if (screen_w == window_w && screen_h == window_h) return {0, 0, window_w, window_h};
    double scale = std::min(double(window_w) / screen_w, double(window_h) / screen_h);
    int w = std::max(1, int(std::lround(screen_w * scale)));
    int h = std::max(1, int(std::lround(screen_h * scale)));
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

bool take_newest_frame() {
    MainState& m = main_state;
    std::lock_guard lock(frame_mutex);
    if (newest_id == shown_frame) return false;
    m.frame = newest_pixels;
    m.frame_w = newest_width;
    m.frame_h = newest_height;
    shown_frame = newest_id;
    return true;
}

void upload(const std::vector<std::uint32_t>& pixels, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, main_state.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // RGB8: the alpha byte is not applied, the screen shows opaque.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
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
    take_newest_frame();
    glViewport(0, 0, m.window_w, m.window_h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<std::uint32_t>* with_dialog = compose_dialog();
    if (m.frame_w > 0 && m.frame_h > 0) {
        upload(with_dialog != nullptr ? *with_dialog : m.frame, m.frame_w, m.frame_h);
        draw_picture(m.picture);
    }
    glutSwapBuffers();
    last_present = monotonic_now();
}

void on_reshape(int width, int height) {
    main_state.window_w = width;
    main_state.window_h = height;
    update_view_geometry();
    redisplay();
}

void present_when_changed() {
    if (monotonic_now() - last_present < kFrameInterval) return;
    bool changed;
    {
        std::lock_guard lock(frame_mutex);
        changed = newest_id != shown_frame;
    }
    if (changed || dialog_changed_since_drawn()) redisplay();
}

void publish_frame(std::vector<std::uint32_t>& pixels, int width, int height) {
    std::lock_guard lock(frame_mutex);
    newest_pixels.swap(pixels);
    newest_width = width;
    newest_height = height;
    ++newest_id;
}

}  // namespace platform::real
