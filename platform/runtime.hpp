// runtime.hpp -- starting and ending the program.
#pragma once

namespace platform {

using GameMain = void (*)();

// The real runtime: starts the sound engine, makes the executable's folder the current
// folder, starts the program thread (running game_main), the timer thread and the
// housekeeping thread, then opens the window and runs its loop on the calling (main)
// thread. Returns the process's exit code (0 at a normal end, 1 without a display).
int run_platform(GameMain game_main, int argc, char** argv);

// Ends the program as closing the window does: the program thread stops at once, files
// are closed, the sound is shut down, the exit code is 0. Program thread only.
[[noreturn]] void end_program();

}  // namespace platform
