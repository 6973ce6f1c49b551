// dialog.cpp -- the dialog drawn over the game's picture, and its answers.
//
// The program thread opens the dialog and waits; the main thread draws it over each frame it
// shows and takes the answer from a key or a click on one of its buttons.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "../input.hpp"
#include "../runtime_core.hpp"
#include "../text.hpp"
#include "real.hpp"
#include "window_parts.hpp"

namespace platform::real {
namespace {

constexpr auto kCloseCheck = std::chrono::milliseconds(50);

// The open dialog and its answer, shared between the program thread and the main thread.
std::mutex dialog_mutex;
std::condition_variable dialog_answered;
Dialog open_dialog;
bool dialog_open = false;
std::uint64_t dialog_id = 0;  // moves on whenever a dialog opens or closes
int dialog_answer = -1;

// The main thread's side: what was last drawn.
std::uint64_t drawn_dialog = 0;
std::vector<std::uint32_t> composed;  // the frame with the dialog over it
std::vector<Rect> dialog_buttons;     // in screen pixels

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

// Draws the dialog into `composed` (a copy of the frame) and notes its buttons.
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
    fill_rect(composed, width, height, box, 0xFFFFFFFF);
    fill_rect(composed, width, height, {box.x + 2, box.y + 2, box.w - 4, box.h - 4}, 0xFF000080);
    int y = box.y + 8;
    for (const auto& line : lines) {
        draw_text(composed, width, height, box.x + 8, y, line, 0xFFFFFFFF);
        y += 16;
    }
    y += 8;
    int x = box.x + 8;
    dialog_buttons.clear();
    for (const auto& button : dialog.buttons) {
        std::string label = "[ " + button + " ]";
        Rect r{x, y, int(label.size()) * 8, 16};
        fill_rect(composed, width, height, r, 0xFFC0C0C0);
        draw_text(composed, width, height, x, y, label, 0xFF000000);
        dialog_buttons.push_back(r);
        x += int(label.size() + 2) * 8;
    }
}

void answer_dialog(int answer) {
    {
        std::lock_guard lock(dialog_mutex);
        if (!dialog_open) return;
        dialog_open = false;
        dialog_answer = answer;
        ++dialog_id;
    }
    dialog_buttons.clear();
    dialog_answered.notify_all();
    redisplay();
}

int dialog_buttons_count() {
    std::lock_guard lock(dialog_mutex);
    return int(open_dialog.buttons.size());
}

}  // namespace

// ---- Main thread ----

bool dialog_is_open() {
    std::lock_guard lock(dialog_mutex);
    return dialog_open;
}

bool dialog_changed_since_drawn() {
    std::lock_guard lock(dialog_mutex);
    return dialog_id != drawn_dialog;
}

const std::vector<std::uint32_t>* compose_dialog(const std::uint32_t* frame) {
    MainState& m = main_state;
    std::lock_guard lock(dialog_mutex);
    drawn_dialog = dialog_id;
    if (!dialog_open) {
        dialog_buttons.clear();
        std::vector<std::uint32_t>().swap(composed);  // only an open dialog needs it
        return nullptr;
    }
    if (m.frame_w == 0) {  // no screen yet: the dialog on black
        m.frame_w = m.window_w;
        m.frame_h = m.window_h;
    }
    const std::size_t count = std::size_t(m.frame_w) * m.frame_h;
    if (frame != nullptr) {
        composed.assign(frame, frame + count);
    } else {
        composed.assign(count, 0);
    }
    draw_dialog(open_dialog);
    return &composed;
}

void dialog_key(unsigned char key) {
    int last = std::max(0, dialog_buttons_count() - 1);
    if (key == 'y' || key == 'Y' || key == 13) answer_dialog(0);
    if (key == 'n' || key == 'N' || key == 27) answer_dialog(last);
}

// A click on the dialog, mapped to screen pixels as the game's mouse is (the pointer stands
// there anyway). True when it lands on a button and so answers the dialog.
bool dialog_click(int x, int y) {
    mouse_move_event(x, y);
    MouseReading at = take_mouse_reading();
    for (std::size_t i = 0; i < dialog_buttons.size(); ++i)
        if (dialog_buttons[i].contains(at.x, at.y)) {
            answer_dialog(int(i));
            return true;
        }
    return false;
}

void wake_dialog() {
    std::lock_guard lock(dialog_mutex);
    dialog_answered.notify_all();
}

// ---- Program thread ----

int show_dialog(const Dialog& dialog) {
    if (!window_exists()) return 0;
    std::unique_lock lock(dialog_mutex);
    open_dialog = dialog;
    dialog_open = true;
    dialog_answer = -1;
    ++dialog_id;
    wake_window();
    // Closing the window also answers (with the last button); check it now and then.
    while (dialog_open) {
        dialog_answered.wait_for(lock, kCloseCheck);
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
