// files_fault.hpp -- a hook that makes one step of the file code fail, for the tests of what
// a failed write, sync or rename leaves behind. Not part of the game's interface.
#pragma once

namespace platform::files_fault {

enum class Step { Write, Sync, Close, Rename, FolderSync };

// The next call of that step fails with `error_number` (an errno value) instead of running.
void fail_next(Step step, int error_number);

// Forgets every fault that has not come yet.
void clear();

}  // namespace platform::files_fault
