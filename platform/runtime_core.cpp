// runtime_core.cpp -- the event poll, pausing and ending the program.
#include "runtime_core.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "backend.hpp"
#include "errors.hpp"
#include "events.hpp"
#include "files.hpp"
#include "sound.hpp"
#include "timing.hpp"

namespace platform {
namespace {

std::atomic<bool> closing{false};
std::atomic<EndReason> reason{EndReason::Running};

std::mutex pause_mutex;
std::condition_variable pause_changed;
bool paused = false;

void note_end(EndReason why) {
    EndReason none = EndReason::Running;
    reason.compare_exchange_strong(none, why);
}

// While paused no game step and no timer handler runs; closing still ends the program.
void hold_while_paused() {
    {
        std::unique_lock lock(pause_mutex);
        pause_changed.wait(lock, [] { return !paused || closing.load(); });
    }
    end_if_closing();
}

// Each pending error in turn, through the backend's dialog; No ends the program.
void report_pending_errors() {
    for (const RuntimeError& error : take_pending_errors()) {
        bool go_on = backend().report_error(error);
        end_if_closing();
        if (!go_on) end_program_with(EndReason::ErrorAnswer, 0);
    }
}

}  // namespace

// The program may be paused while a dialog waits for its answer: it holds again after it.
void runtime_event_poll() {
    end_if_closing();
    hold_while_paused();
    report_pending_errors();
    hold_while_paused();
    run_due_timer();
}

void reset_runtime() {
    closing.store(false);
    reason.store(EndReason::Running);
    std::lock_guard lock(pause_mutex);
    paused = false;
}

void request_close() {
    {
        std::lock_guard lock(pause_mutex);
        closing.store(true);
    }
    pause_changed.notify_all();
    request_poll();
}

bool close_requested() { return closing.load(); }

void toggle_pause() {
    {
        std::lock_guard lock(pause_mutex);
        paused = !paused;
    }
    pause_changed.notify_all();
    request_poll();
}

bool is_paused() {
    std::lock_guard lock(pause_mutex);
    return paused;
}

void install_runtime_poll() { install_event_poll(runtime_event_poll); }

void end_if_closing() {
    if (closing.load()) end_program_with(EndReason::Closed, 0);
}

void end_program_with(EndReason why, int exit_code) {
    note_end(why);
    throw ProgramEnd{exit_code};
}

void end_program() { end_program_with(EndReason::Quit, 0); }

int run_program(GameMain game_main) {
    try {
        game_main();
        note_end(EndReason::Returned);
        return 0;
    } catch (const ProgramEnd& end) {
        return end.exit_code;
    }
}

EndReason end_reason() { return reason.load(); }

void finish_program() {
    close_all_files();
    shut_down_sound_engine();
}

}  // namespace platform
