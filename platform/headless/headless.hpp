// headless.hpp -- the whole platform without a window or a device, on a virtual clock.
//
// A test runs the real game_main to its end in milliseconds: the clock only moves when the
// program sleeps (the frame limiter, tone waits), keys and mouse events arrive at scripted
// virtual times, the error dialog is answered by a policy, tones are recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../errors.hpp"
#include "../runtime.hpp"
#include "../sound.hpp"

namespace platform::headless {

// Input at virtual times, in seconds from the start of the run. Window coordinates: the
// headless window shows the screen at its own size, so they are screen pixels.
class Script {
public:
    Script& key(double at, const std::string& key);     // one key ("a", "\x1b", "\0H"...)
    Script& keys(double at, const std::string& chars);  // each byte one key, all at once
    Script& move(double at, int x, int y);
    Script& press(double at, int button, int x, int y);
    Script& release(double at, int button, int x, int y);
    Script& click(double at, int x, int y, double held = 0.1);  // left press, then release
    Script& close_window(double at);                            // as the window's close button

    struct Event {
        enum Kind { Key, Move, Press, Release, Close } kind;
        double at;
        std::string key;
        int button = 0, x = 0, y = 0;
    };
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
};

enum class ErrorAnswer { Continue, End };

struct Options {
    std::string folder = ".";          // the working folder during the run
    double time_of_day = 12 * 3600.0;  // the local time of day at virtual time 0
    Script script;
    ErrorAnswer answer = ErrorAnswer::Continue;
    double end_after = 3600.0;  // virtual seconds after which the window is closed
    SoundOutput sound = SoundOutput::Recorded;
    // Called on the program thread at every event poll and sleep step, with the virtual time.
    std::function<void(double now)> on_poll;
};

struct Result {
    int exit_code = -1;
    bool quit_by_game = false;             // end_program was called (not a close or an error)
    std::vector<RuntimeError> errors;      // every error reported, in order
    std::string critical;                  // "Critical Error #1: Out of memory", if one came
    std::vector<std::string> window_log;   // "icon", "title <t>", "size <w>x<h>", "centre"
    std::vector<ToneRecord> tones;         // every tone and beep asked for
    std::vector<SoundHandle> looped;       // the sounds loop_sound started
    double ended_at = 0;                   // virtual seconds
};

// Runs game_main on the calling thread with fresh platform state (images, files, input,
// timer, random state, sound) until it ends; the working folder is restored afterwards.
Result run(GameMain game_main, const Options& options);

// Virtual seconds since the run started (valid during a run, e.g. from on_poll).
double now();

}  // namespace platform::headless
