// runtime_probe.cpp -- a small program on the real runtime for the runtime's tests.
//
// It reads commands from its standard input between passes of a 200-a-second loop and
// prints what it finds on its standard output, one line per answer.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/platform.hpp"
#include "platform/real/real.hpp"

namespace {

using namespace platform;

// Flushes each line because standard output is a pipe under the tests: left in stdio's buffer, an
// answer would not reach the waiting test.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The next whole line from standard input, without waiting.
bool next_command(std::string& command) {
    // Kept between calls, since one read may bring several commands or only part of one; a line is
    // handed out once its newline has arrived.
    static std::string buffer;
    for (;;) {
        auto end = buffer.find('\n');
        if (end != std::string::npos) {
            command = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // A timeout of 0 keeps the loop in probe_main running, so the probe goes on making its
        // passes while no command waits.
        if (poll(&input, 1, 0) <= 0 || !(input.revents & POLLIN)) return false;
        char chunk[256];
        ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) return false;
        buffer.append(chunk, std::size_t(got));
    }
}

// A pattern with every channel varying and half the pixels fully transparent.
std::uint32_t pattern_pixel(int x, int y) {
    // Pixel (1, 0) has an odd sum, so its alpha is 0; with red 7, green 1 and blue 0 it is
    // 0x00070100.
    std::uint32_t alpha = (x + y) % 2 == 0 ? 0xFFu : 0x00u;
    return alpha << 24 | std::uint32_t((x * 7 + y * 3) & 0xFF) << 16 |
           std::uint32_t((x ^ y) & 0xFF) << 8 | std::uint32_t((x * y) & 0xFF);
}

void draw_pattern() {
    ScreenView size = screen_size();
    // Index 0 holds the size and the pixels follow from 1, so the last one of a 300 × 400 screen
    // is at 120000.
    CheckedArray<std::int32_t> block(0, size.width * size.height);
    // Width in the low 16 bits, height above: 300 × 400 gives 0x0190012C.
    block(0) = size.width | size.height << 16;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            block(1 + y * size.width + x) = static_cast<std::int32_t>(pattern_pixel(x, y));
    put_block(0, 0, block, 0);
}

std::string key_text(const std::string& key) {
    std::string text;
    char hex[4];
    // Unsigned, or where char is signed a byte such as 0x85 would widen to ffffff85 and be cut to
    // "fff" in the buffer.
    for (unsigned char c : key) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        text += (text.empty() ? "" : "-") + std::string(hex);
    }
    return text;
}

void tick() { say("tick"); }

void run_command(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "screen") {
        int width = 0, height = 0;
        in >> width >> height;
        select_screen(create_image(width, height));
        say("screen");
    } else if (command == "pattern") {
        draw_pattern();
        say("pattern");
    } else if (command == "centre") {
        move_window(WindowPlacement::Centre);
        say("centred");
    } else if (command == "keys") {
        std::string all = "keys";
        // Empties the queue; with no key waiting the answer is a bare "keys", and the test joins
        // the answers of several calls.
        for (std::string key = read_key_string(); !key.empty(); key = read_key_string())
            all += " " + key_text(key);
        say(all);
    } else if (command == "mouse") {
        MouseReading m = read_mouse_state();
        say("mouse " + std::to_string(m.buttons) + " " + std::to_string(m.x) + " " +
            std::to_string(m.y));
    } else if (command == "error") {
        // The test expects run_command as the place named in the report, so the call has to stay
        // in this function.
        raise_error(kInvalidHandle);
        limit_frame_rate(200);
        say("continued");
    } else if (command == "timer") {
        set_timer_handler(tick, 0.2);
        switch_timer(true);
    } else if (command == "tone") {
        // Said before the wait, so a test knows when to interrupt; "toned" follows only if
        // play_tone returns.
        say("tone");
        play_tone(440, 60 * 18.2);  // waits for most of the minute
        say("toned");
    } else if (command == "critical") {
        critical_error(1, "Out of memory");
    } else if (command == "quit") {
        end_program();
    } else if (command == "title") {
        std::string title;
        std::getline(in >> std::ws, title);
        set_window_title(title);
        say("titled");
    } else if (command == "presents") {
        say("presents " + std::to_string(real::frames_presented()));
    } else if (command == "box") {
        int red = 0, green = 0, blue = 0;
        in >> red >> green >> blue;
        draw_line(0, 0, 49, 49, pack_rgb32(red, green, blue), LineShape::FilledBox);
        say("box");
    }
}

void probe_main() {
    set_window_icon();
    set_window_title("Runtime Probe");
    say("ready");
    for (;;) {
        // Runs the commands already waiting before the pass ends; "quit" leaves through
        // end_program, as this loop has no exit.
        std::string command;
        while (next_command(command)) run_command(command);
        limit_frame_rate(200);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return platform::run_platform(probe_main, {"Runtime Probe", "runtime-probe", "RuntimeProbe"},
                                  argc, argv);
}
