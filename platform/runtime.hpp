// runtime.hpp -- starting and ending the program.
#pragma once

namespace platform {

using GameMain = void (*)();

// How the window names itself to the desktop from its creation on: its title (which the
// icon's name follows) and its class (WM_CLASS), by which task bars group and match it.
struct WindowNames {
    const char* title;
    const char* instance;
    const char* class_name;
};

// The real runtime: starts the sound engine, makes the executable's folder the current
// folder, starts the program thread (running game_main), the timer thread and the
// housekeeping thread, then opens the window and runs its loop on the calling (main)
// thread, with `names`. Returns the process's exit code (0 at a normal end, 1 without a display).
int run_platform(GameMain game_main, const WindowNames& names, int argc, char** argv);

// Ends the program as closing the window does: the program thread stops at once, files
// are closed, the sound is shut down, the exit code is 0. Program thread only.
[[noreturn]] void end_program();

}  // namespace platform
