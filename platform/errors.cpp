// errors.cpp -- error numbers, their messages and the queue of errors not yet reported.
#include "errors.hpp"

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "backend.hpp"
#include "events.hpp"

namespace platform {
namespace {

// Guards pending, since errors may be raised on one thread and taken on another.
std::mutex pending_mutex;
std::vector<RuntimeError> pending;

// "void game::spin_reels()" -> "spin_reels": the routine's bare name for the report.
std::string routine_name(std::string_view signature) {
    // The parameter list goes first, so that spaces and "::" inside it cannot mislead the searches
    // from the end: "int game::f(const std::string&)" becomes "int game::f", then "game::f", then
    // "f".
    auto open = signature.find('(');
    if (open != std::string_view::npos) signature = signature.substr(0, open);
    auto space = signature.rfind(' ');
    if (space != std::string_view::npos) signature = signature.substr(space + 1);
    auto scope = signature.rfind("::");
    if (scope != std::string_view::npos) signature = signature.substr(scope + 2);
    return std::string(signature);
}

}  // namespace

const char* error_message(int code) {
    switch (code) {
        case kOutOfData:
            return "Out of DATA";
        case kIllegalFunctionCall:
            return "Illegal function call";
        case kOverflow:
            return "Overflow";
        case kSubscriptOutOfRange:
            return "Subscript out of range";
        case kBadFileNameOrNumber:
            return "Bad file name or number";
        case kFileNotFound:
            return "File not found";
        case kInputPastEndOfFile:
            return "Input past end of file";
        case kPermissionDenied:
            return "Permission denied";
        case kPathFileAccessError:
            return "Path/File access error";
        case kInvalidHandle:
            return "Invalid handle";
        default:
            return "Unprintable error";
    }
}

// Only queues and sets a flag, never running the poll itself, so files.cpp can raise while holding
// files_mutex. Control returns to the caller, which must carry on with a fallback value.
void raise_error(int code, std::source_location where) {
    RuntimeError error{code, error_message(code), routine_name(where.function_name()),
                       where.line()};
    {
        std::lock_guard lock(pending_mutex);
        pending.push_back(std::move(error));
    }
    // Comes after the push, so a poll that sees the flag finds the error queued.
    request_poll();
}

std::vector<RuntimeError> take_pending_errors() {
    std::lock_guard lock(pending_mutex);
    std::vector<RuntimeError> taken;
    // Empties the queue in one step; errors raised while these are handled wait for the next call.
    taken.swap(pending);
    return taken;
}

void critical_error(int number, const std::string& message) {
    backend().show_critical("Critical Error #" + std::to_string(number), message);
    // Skips destructors and atexit handlers, so an output file still open is not committed and its
    // target keeps the old content.
    std::_Exit(1);
}

}  // namespace platform
