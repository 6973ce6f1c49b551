// events.hpp -- the statement boundary and the event poll.
//
// Every platform operation the game calls ends at a statement boundary: a cheap test of the
// pending-event flag, and a call of the installed event poll when it is set. The poll runs a
// due timer handler, reports pending errors and ends the program thread when the program is
// closing. Without a runtime installed (plain unit tests) the boundary does nothing.
#pragma once

namespace platform {

// Any thread: something waits for the program thread (an error, a due tick, an end request).
void request_poll();

// Program thread: polls when the pending-event flag is set. Called by every game-facing
// operation after its work.
void statement_boundary();

// The runtime installs its poll here (nullptr removes it). The flag is cleared before the
// poll runs, so a request made during the poll is seen at the next boundary.
using PollFunction = void (*)();
void install_event_poll(PollFunction poll);

// Thrown by the poll on the program thread to unwind the game when the program ends
// (window closed, quit_game, error report answered No). The runtime catches it at the
// program thread's root.
struct ProgramEnd {
    int exit_code = 0;
};

}  // namespace platform
