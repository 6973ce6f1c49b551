// runtime_core.hpp -- the event poll and the end of the program, shared by both backends.
//
// Internal to platform/. The window (or a signal) asks for the end from any thread; the
// program thread sees it at its next event poll and unwinds to its root with ProgramEnd.
#pragma once

#include "runtime.hpp"

namespace platform {

enum class EndReason { Running, Returned, Quit, Closed, ErrorAnswer, Critical, NoWindow };

// Fresh state for a run: no end asked for, not paused.
void reset_runtime();

// Any thread: the window was closed (close button, Alt+F4, Ctrl+Break) or a signal came.
// The program ends at its next event poll, with no further game step.
void request_close();
bool close_requested();

// Any thread: the Pause key. While paused the program thread holds in its poll.
void toggle_pause();
bool is_paused();

// Installs the event poll: holds while paused, reports pending errors one at a time
// (No ends the program), runs a due timer handler, and ends the program when it is closing.
void install_runtime_poll();
void runtime_event_poll();  // the same poll, for a backend that wraps it

// Program thread: throws ProgramEnd when the end has been asked for.
void end_if_closing();
// Program thread: ends the program with `reason` and `exit_code`.
[[noreturn]] void end_program_with(EndReason reason, int exit_code);

// Runs game_main on the calling thread until the program ends; its exit code.
int run_program(GameMain game_main);
EndReason end_reason();

// After the program thread has stopped: every file closed, the sound shut down.
void finish_program();

}  // namespace platform
