// files.cpp -- sequential text files by number, with crash-safe rewrites.
//
// An input file is read whole when it is opened (the game's files are one short line) and
// numbers are taken from its bytes. An output file is written to a temporary file beside
// its target (".Log.txt.XXXXXX"); close_file syncs it, renames it over the target and syncs
// the folder, so the target holds either its old or its new content, never a part.
//
// The writer holds an exclusive flock on its temporary file from its creation until it has
// been renamed or removed, so a temporary file that no one holds locked was left by a killed
// program and may be removed (remove_abandoned_rewrites), even while another copy of the game
// writes in the same folder.
//
// A folder in which no new file can be made (a writable log in a folder that is not) gets
// its rewrite in place: the bytes are kept until close_file, which then cuts the target,
// writes them and syncs it.
#include "files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "errors.hpp"
#include "events.hpp"
#include "files_fault.hpp"
#include "number_input.hpp"

namespace platform {

// ---- the fault hook for the tests ----

namespace files_fault {
namespace {

constexpr int kStepCount = 5;
std::array<std::atomic<int>, kStepCount> pending_faults{};

// True (with errno set) when a fault was asked for this step.
bool injected(Step step) {
    int error_number = pending_faults[static_cast<int>(step)].exchange(0);
    if (error_number == 0) return false;
    errno = error_number;
    return true;
}

}  // namespace

void fail_next(Step step, int error_number) {
    pending_faults[static_cast<int>(step)].store(error_number);
}

void clear() {
    for (auto& fault : pending_faults) fault.store(0);
}

}  // namespace files_fault

namespace {

using files_fault::Step;

constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 255;

struct FileSlot {
    enum class State { Closed, FailedOpen, Input, Output };
    State state = State::Closed;
    bool failure_reported = false;  // FailedOpen: the first use has raised 52
    // Input
    std::string text;
    std::size_t position = 0;
    bool read_failed = false;  // a read failed: later reads leave their fields alone
    // Output
    int descriptor = -1;
    std::string temporary_path;  // empty for a rewrite in place
    std::string target_path;
    std::string in_place_bytes;  // a rewrite in place: what close_file writes
    bool write_failed = false;   // a write failed: nothing more is written or committed
};

std::mutex files_mutex;
std::array<FileSlot, kLastNumber + 1> slots;  // by file number; 0 is never used

bool is_valid_number(int number) { return number >= kFirstNumber && number <= kLastNumber; }

// ---- system calls, each with its fault hook ----

bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = files_fault::injected(Step::Write)
                              ? -1
                              : ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool sync_descriptor(int descriptor) {
    return !files_fault::injected(Step::Sync) && ::fsync(descriptor) == 0;
}

bool close_descriptor(int descriptor) {
    bool injected = files_fault::injected(Step::Close);
    return ::close(descriptor) == 0 && !injected;
}

bool rename_file(const std::string& from, const std::string& to) {
    return !files_fault::injected(Step::Rename) && std::rename(from.c_str(), to.c_str()) == 0;
}

std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself lasting. A folder that cannot be opened or a file system that
// cannot sync folders is no failure: the new content is in place either way.
bool sync_folder(const std::string& folder) {
    if (files_fault::injected(Step::FolderSync)) return false;
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return true;
    bool synced = ::fsync(descriptor) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(descriptor);
    return synced;
}

// ---- opening ----

int input_open_error(int error_number) {
    switch (error_number) {
        case ENOENT:
        case ENOTDIR:
            return kFileNotFound;
        case EACCES:
        case EPERM:
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return kPermissionDenied;
        default:
            return kPathFileAccessError;
    }
}

bool read_whole(int descriptor, std::string& text) {
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

int open_input(FileSlot& slot, const std::string& name) {
    int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return input_open_error(errno);
    struct stat status {};
    int error = 0;
    if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) error = kFileNotFound;
    if (error == 0 && !read_whole(descriptor, slot.text)) error = kPathFileAccessError;
    ::close(descriptor);
    if (error != 0) return error;
    slot.state = FileSlot::State::Input;
    return 0;
}

// A link named as the target is followed, so the rename replaces the file it points to.
std::string resolve_target(const std::string& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return name;
    char resolved[PATH_MAX];
    return ::realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : name;
}

// Write permission by the mode bits as well as for this user: root may write anything, but
// a file marked read-only is meant to stay as it is.
bool may_replace(const std::string& target, const struct stat& status) {
    if (S_ISDIR(status.st_mode)) return false;
    return (status.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
}

mode_t process_umask() {
    static const mode_t mask = [] {
        mode_t current = ::umask(022);
        ::umask(current);
        return current;
    }();
    return mask;
}

// A temporary file of `target` is named ".<target's name>." and six letters or digits, the
// characters mkostemp puts in place of the X's.
constexpr std::string_view kTemporaryLetters = "XXXXXX";

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string temporary_prefix(const std::string& target) { return "." + base_name(target) + "."; }

std::string temporary_pattern(const std::string& target) {
    auto slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return folder + temporary_prefix(target) + std::string(kTemporaryLetters);
}

bool is_temporary_name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kTemporaryLetters.size() || !name.starts_with(prefix)) {
        return false;
    }
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
}

// True while `path` still names the file open under `descriptor`.
bool still_named(const std::string& path, int descriptor) {
    struct stat named {};
    struct stat opened {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(descriptor, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

constexpr int kTemporaryAttempts = 8;

// Creates and locks the temporary file for a rewrite of `target`; -1 with errno set when the
// folder takes no new file. A starting copy of the game may remove the new file in the moment
// before the lock is taken (it was not yet locked); the name no longer leads to it then, and
// another one is made.
int create_temporary(const std::string& target, std::string& path) {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        path = temporary_pattern(target);
        int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
        if (descriptor < 0) return -1;
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (still_named(path, descriptor)) return descriptor;
        ::close(descriptor);
    }
    errno = EAGAIN;
    return -1;
}

// The new file gets the old one's owner and group, where this process may give them (root
// may; an owner may give its own groups), and its mode; a file made new gets the mode of any
// newly created file. What cannot be given is no failure of the save.
void take_over_attributes(int descriptor, const struct stat* old) {
    if (old == nullptr) {
        ::fchmod(descriptor, 0666 & ~process_umask());
        return;
    }
    if (::fchown(descriptor, old->st_uid, old->st_gid) != 0 &&
        ::fchown(descriptor, static_cast<uid_t>(-1), old->st_gid) != 0) {
        // kept as this process's own
    }
    ::fchmod(descriptor, old->st_mode & 07777);
}

// The folder refuses new files, though the target itself may still be writable.
bool folder_takes_no_new_file(int error_number) {
    return error_number == EACCES || error_number == EPERM || error_number == EROFS;
}

int open_output(FileSlot& slot, const std::string& name) {
    std::string target = resolve_target(name);
    struct stat status {};
    bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && !may_replace(target, status)) return kPermissionDenied;
    std::string temporary;
    int descriptor = create_temporary(target, temporary);
    if (descriptor >= 0) {
        take_over_attributes(descriptor, exists ? &status : nullptr);
    } else if (folder_takes_no_new_file(errno)) {
        temporary.clear();
        descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (descriptor < 0) return kPermissionDenied;
    } else {
        return kPermissionDenied;
    }
    slot.state = FileSlot::State::Output;
    slot.descriptor = descriptor;
    slot.temporary_path = std::move(temporary);
    slot.target_path = std::move(target);
    return 0;
}

// ---- closing ----

// The temporary file goes while it is still locked; a rewrite in place has written nothing.
void discard_output(FileSlot& slot) {
    if (!slot.temporary_path.empty()) ::unlink(slot.temporary_path.c_str());
    if (slot.descriptor >= 0) ::close(slot.descriptor);
    slot.descriptor = -1;
}

// Syncs, closes and renames the temporary file over the target. A copy of the descriptor
// keeps the lock until the file has its new name. 0 or the error number.
int commit_temporary(FileSlot& slot) {
    int descriptor = std::exchange(slot.descriptor, -1);
    bool written = sync_descriptor(descriptor);
    int lock_keeper = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    written = close_descriptor(descriptor) && written;
    bool renamed = written && rename_file(slot.temporary_path, slot.target_path);
    if (!renamed) ::unlink(slot.temporary_path.c_str());
    if (lock_keeper >= 0) ::close(lock_keeper);
    if (!renamed) return kPathFileAccessError;
    return sync_folder(folder_of(slot.target_path)) ? 0 : kPathFileAccessError;
}

// Cuts the target, writes the kept bytes, syncs and closes it. 0 or the error number.
int commit_in_place(FileSlot& slot) {
    int descriptor = std::exchange(slot.descriptor, -1);
    bool written = ::ftruncate(descriptor, 0) == 0 && write_all(descriptor, slot.in_place_bytes) &&
                   sync_descriptor(descriptor);
    written = close_descriptor(descriptor) && written;
    return written ? 0 : kPathFileAccessError;
}

int commit_output(FileSlot& slot) {
    return slot.temporary_path.empty() ? commit_in_place(slot) : commit_temporary(slot);
}

// Closes the file under a slot; 0 or the error number of a failed commit.
int close_slot(FileSlot& slot) {
    int error = 0;
    if (slot.state == FileSlot::State::Output) {
        if (slot.write_failed) {
            discard_output(slot);
        } else {
            error = commit_output(slot);
        }
    }
    slot = FileSlot{};
    return error;
}

// ---- use ----

// The slot for a print or a read, or nullptr after raising what its state calls for: 52 for
// a number that is not open (or open the other way), once after a failed open.
FileSlot* slot_for_use(int number, FileSlot::State wanted, std::source_location where) {
    if (!is_valid_number(number)) {
        raise_error(kBadFileNameOrNumber, where);
        return nullptr;
    }
    FileSlot& slot = slots[static_cast<std::size_t>(number)];
    if (slot.state == wanted) return &slot;
    if (slot.state == FileSlot::State::FailedOpen) {
        if (!std::exchange(slot.failure_reported, true)) raise_error(kBadFileNameOrNumber, where);
    } else {
        raise_error(kBadFileNameOrNumber, where);
    }
    return nullptr;
}

void write_to_file(int number, std::string_view bytes, std::source_location where) {
    {
        std::lock_guard lock(files_mutex);
        FileSlot* slot = slot_for_use(number, FileSlot::State::Output, where);
        if (slot != nullptr && slot->temporary_path.empty()) {
            slot->in_place_bytes.append(bytes);
        } else if (slot != nullptr && !slot->write_failed && !write_all(slot->descriptor, bytes)) {
            slot->write_failed = true;
            raise_error(kPathFileAccessError, where);
        }
    }
    statement_boundary();
}

// " 12 " or "-12 ".
std::string number_text(std::int32_t value) {
    std::int64_t wide = value;  // -2^31 has no 32-bit magnitude
    std::string text(1, wide < 0 ? '-' : ' ');
    text += std::to_string(wide < 0 ? -wide : wide);
    text += ' ';
    return text;
}

template <typename Field>
void read_field(int number, Field& field, std::source_location where) {
    {
        std::lock_guard lock(files_mutex);
        FileSlot* slot = slot_for_use(number, FileSlot::State::Input, where);
        if (slot != nullptr && !slot->read_failed) {
            NumberField read = read_number_field(slot->text, slot->position, sizeof(Field) * 8);
            field = static_cast<Field>(read.value);
            if (read.error != 0) {
                slot->read_failed = true;
                raise_error(read.error, where);
            }
        }
    }
    statement_boundary();
}

}  // namespace

bool file_is_present(const std::string& name) {
    struct stat status {};
    bool present = ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    statement_boundary();
    return present;
}

void open_file(const std::string& name, FileMode mode, int number, std::source_location where) {
    {
        std::lock_guard lock(files_mutex);
        if (!is_valid_number(number)) {
            raise_error(kBadFileNameOrNumber, where);
        } else {
            FileSlot& slot = slots[static_cast<std::size_t>(number)];
            if (int error = close_slot(slot); error != 0) raise_error(error, where);
            int error = mode == FileMode::Input ? open_input(slot, name) : open_output(slot, name);
            if (error != 0) {
                slot = FileSlot{};
                slot.state = FileSlot::State::FailedOpen;
                raise_error(error, where);
            }
        }
    }
    statement_boundary();
}

void print_to_file(int number, std::int32_t value, std::source_location where) {
    write_to_file(number, number_text(value), where);
}

void end_file_line(int number, std::source_location where) { write_to_file(number, "\r\n", where); }

void input_number_from_file(int number, std::int16_t& field, std::source_location where) {
    read_field(number, field, where);
}

void input_number_from_file(int number, std::int32_t& field, std::source_location where) {
    read_field(number, field, where);
}

void close_file(int number, std::source_location where) {
    {
        std::lock_guard lock(files_mutex);
        if (!is_valid_number(number)) {
            raise_error(kBadFileNameOrNumber, where);
        } else if (int error = close_slot(slots[static_cast<std::size_t>(number)]); error != 0) {
            raise_error(error, where);
        }
    }
    statement_boundary();
}

void remove_abandoned_rewrites(const std::string& name) {
    std::string target = resolve_target(name);
    std::string folder = folder_of(target);
    std::string prefix = temporary_prefix(target);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_temporary_name(entry->d_name, prefix)) continue;
        std::string path = folder + "/" + entry->d_name;
        int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat status {};
        // The lock is held until the file is gone, so no writer can take it up meanwhile.
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && still_named(path, descriptor)) {
            ::unlink(path.c_str());
        }
        ::close(descriptor);
    }
    ::closedir(listing);
}

void close_all_files() {
    std::lock_guard lock(files_mutex);
    for (FileSlot& slot : slots) {
        if (slot.state == FileSlot::State::Output) discard_output(slot);
        slot = FileSlot{};
    }
}

}  // namespace platform
