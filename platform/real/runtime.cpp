// runtime.cpp -- the real runtime: its threads, the backend they share, start and end.
//
// Start-up order: the sound engine, the executable's folder as the working folder, the
// program thread (game_main), the timer thread and the housekeeping thread, then the
// window on the main thread and freeglut's loop. The end comes through the program
// thread's event poll; the housekeeping thread then stops the timer thread, closes the
// files and shuts the sound down, and the main thread leaves its loop and returns.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "../events.hpp"
#include "../files.hpp"
#include "../image.hpp"
#include "../runtime_core.hpp"
#include "../sound.hpp"
#include "../timing.hpp"
#include "real.hpp"

namespace platform::real {
namespace {

// A change is composed 1 ms after it is first seen, so that the rest of the drawing that
// made it (a wipe and its new text) goes into the same frame; composing then rests for the
// remainder of 16 ms, as often as frames are shown, while the screen goes on changing.
constexpr auto kComposeSettle = std::chrono::milliseconds(1);
constexpr auto kComposeInterval = std::chrono::milliseconds(16);
constexpr double kSignalCheck = 0.1;  // how often an idle housekeeping thread looks at signals
constexpr auto kWindowWaitStep = std::chrono::milliseconds(100);
constexpr double kLongestTimerWait = 0.25;

std::atomic<bool> signalled{false};
std::atomic<bool> program_done{false};
std::atomic<bool> stop_timer{false};
int program_exit_code = 0;  // written by the program thread before program_done

void on_signal(int) { signalled.store(true); }

void catch_end_signals() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::string report_line(const RuntimeError& error) {
    return "Unhandled Error #" + std::to_string(error.code) + ": " + error.message + " (in " +
           error.routine + ", line " + std::to_string(error.line) + ")";
}

class RealBackend final : public Backend {
   public:
    double monotonic_now() override { return real::monotonic_now(); }
    double time_of_day_now() override { return real::time_of_day_now(); }
    void sleep_until(double deadline) override { real::sleep_until(deadline); }
    void sleep_roughly_until(double deadline) override { real::sleep_roughly_until(deadline); }

    void wait_for_window() override {
        while (!window_exists()) {
            if (window_failed()) end_program_with(EndReason::NoWindow, 1);
            end_if_closing();
            std::this_thread::sleep_for(kWindowWaitStep);
        }
    }
    void set_title(const std::string& title) override { window_set_title(title); }
    void set_icon() override { window_set_icon(); }
    void follow_screen_size(int width, int height) override { window_follow_screen(width, height); }
    void centre_window() override { window_centre(); }

    bool report_error(const RuntimeError& error) override {
        std::fprintf(stderr, "%s\nContinue? ", report_line(error).c_str());
        std::fflush(stderr);
        Dialog dialog{
            {"Unhandled Error #" + std::to_string(error.code), error.message,
             "in " + error.routine + ", line " + std::to_string(error.line), "", "Continue?"},
            {"Yes", "No"}};
        bool go_on = show_dialog(dialog) == 0 && !close_requested();
        std::fprintf(stderr, "%s\n", go_on ? "Yes" : "No");
        return go_on;
    }

    void show_critical(const std::string& title, const std::string& message) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
        std::fflush(stderr);
        show_dialog({{title, message}, {"OK"}});
    }
};

RealBackend real_backend;

void move_to_executable_folder() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    std::string folder(path, std::size_t(length));
    auto slash = folder.rfind('/');
    if (slash == std::string::npos) return;
    folder.resize(slash == 0 ? 1 : slash);
    if (chdir(folder.c_str()) != 0) std::perror("slot-machine: chdir");
}

void program_thread(GameMain game_main) {
    use_fine_timer_slack();  // the frame limiter's deadlines are finer than the default slack
    program_exit_code = run_program(game_main);
    program_done.store(true);
    request_poll();
    wake_screen_waiters();
}

void timer_thread() {
    while (!stop_timer.load()) timer_thread_step(kLongestTimerWait);
}

// Composes a frame whenever the screen has changed, until the program has ended, then ends
// the rest. An unchanged screen leaves the thread asleep.
void housekeeping_thread(std::thread& timer) {
    std::uint64_t generation = 0;
    while (!program_done.load()) {
        if (signalled.exchange(false)) request_close();
        if (!wait_for_screen_change(generation, kSignalCheck)) continue;
        auto composed = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kComposeSettle);
        compose_frame(generation);
        std::this_thread::sleep_until(composed + kComposeInterval);
    }
    stop_timer.store(true);
    wake_timer_thread();
    timer.join();
    finish_program();
    leave_window_loop();
}

}  // namespace

Backend& backend() { return real_backend; }

}  // namespace platform::real

namespace platform {

int run_platform(GameMain game_main, const WindowNames& names, int argc, char** argv) {
    using namespace real;
    start_sound_engine(SoundOutput::Device);
    move_to_executable_folder();
    remove_abandoned_rewrites("Log.txt");
    install_backend(&real::backend());
    reset_runtime();
    install_runtime_poll();
    catch_end_signals();

    std::thread program(program_thread, game_main);
    std::thread timer(timer_thread);
    std::thread housekeeping(housekeeping_thread, std::ref(timer));

    bool opened = open_window(names, &argc, argv);
    if (opened) {
        run_window_loop();
    } else {
        mark_window_failed();
    }
    request_close();  // the window is gone: the program ends at its next poll
    program.join();
    housekeeping.join();
    install_event_poll(nullptr);
    return opened ? program_exit_code : 1;
}

}  // namespace platform
