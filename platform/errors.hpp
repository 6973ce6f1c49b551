// errors.hpp -- numbered runtime errors.
//
// A platform operation that fails raises a numbered error together with the place in the
// game it was called from. The error waits until the program thread's next event poll,
// which reports it (the runtime's dialog, or the headless backend's answer policy).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

namespace platform {

// The error numbers the platform raises.
enum ErrorCode : int {
    kOutOfData = 4,             // "Out of DATA"
    kIllegalFunctionCall = 5,   // "Illegal function call"
    kOverflow = 6,              // "Overflow"
    kSubscriptOutOfRange = 9,   // "Subscript out of range"
    kBadFileNameOrNumber = 52,  // "Bad file name or number"
    kFileNotFound = 53,         // "File not found"
    kInputPastEndOfFile = 62,   // "Input past end of file"
    kPermissionDenied = 70,     // "Permission denied"
    kPathFileAccessError = 75,  // "Path/File access error"
    kInvalidHandle = 258,       // "Invalid handle"
};

struct RuntimeError {
    int code = 0;
    std::string message;     // the text for the code, e.g. "Invalid handle"
    std::string routine;     // the game routine that made the failing call
    std::uint32_t line = 0;  // its source line
};

// The message for an error number ("Unprintable error" for one the platform never raises).
const char* error_message(int code);

// Raises an error: it is queued and the program thread is asked to poll. Any thread.
void raise_error(int code, std::source_location where = std::source_location::current());

// Removes and returns the errors not yet reported, oldest first. Used by the event poll and
// by tests that run platform code without a runtime.
std::vector<RuntimeError> take_pending_errors();

// A critical error: shows "message" titled "Critical Error #<number>" and ends the process
// at once with exit code 1. Never returns.
[[noreturn]] void critical_error(int number, const std::string& message);

}  // namespace platform
