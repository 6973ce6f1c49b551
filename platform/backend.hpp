// backend.hpp -- the seam between the platform and what touches the operating system.
//
// Two backends fill it: the real one (steady clock, freeglut window, error dialog in the
// window) and the headless one (a virtual clock that only sleeping advances, no window).
// Everything else in the platform is the same code for both. Internal to platform/.
#pragma once

#include <string>

#include "errors.hpp"

namespace platform {

class Backend {
   public:
    virtual ~Backend() = default;

    // The clock: monotonic seconds, and the unrounded local time of day in seconds.
    virtual double monotonic_now() = 0;
    virtual double time_of_day_now() = 0;
    // Program thread: sleeps until the monotonic deadline (the headless clock jumps there).
    virtual void sleep_until(double monotonic_deadline) = 0;
    // The same for a wait whose end need not be hit closely (a slice between two polls):
    // a backend may skip its spin there.
    virtual void sleep_roughly_until(double monotonic_deadline) { sleep_until(monotonic_deadline); }

    // Window requests from the program thread.
    virtual void wait_for_window() = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_icon() = 0;
    virtual void follow_screen_size(int width, int height) = 0;  // from select_screen
    virtual void centre_window() = 0;

    // Program thread: shows the report of an error and waits for the answer; true goes on.
    virtual bool report_error(const RuntimeError& error) = 0;
    // Shows a critical message; the caller then ends the process with exit code 1.
    virtual void show_critical(const std::string& title, const std::string& message) = 0;
};

// A backend without a window: window requests do nothing, errors are answered "go on" and
// critical messages are not shown. Test fakes and benchmarks give it just a clock.
class WindowlessBackend : public Backend {
   public:
    void wait_for_window() override {}
    void set_title(const std::string&) override {}
    void set_icon() override {}
    void follow_screen_size(int, int) override {}
    void centre_window() override {}
    bool report_error(const RuntimeError&) override { return true; }
    void show_critical(const std::string&, const std::string&) override {}
};

// The backend in use. Until one is installed, a plain one: the steady clock, real sleep, no
// window, errors written to stderr and answered "go on".
Backend& backend();
void install_backend(Backend* backend);  // nullptr puts the plain one back

}  // namespace platform
