// files.hpp -- sequential text files by number.
//
// Output files are written to a temporary file beside the target and take its place only
// when close_file has written, flushed and synced everything: a file being rewritten is
// never seen cut short, whatever stops the program (a kill, a closed window, a full disk).
// Where the folder takes no new file but the target may be written, close_file rewrites the
// target in place instead.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace platform {

enum class FileMode { Input, Output };

// True when a regular file of that name exists (a folder does not count).
bool file_is_present(const std::string& name);

// Opens a file under a number (1 to 255). Input: a missing file raises 53; Output: a file
// that cannot be written (read-only, or missing where no file can be made) raises 70. The
// target keeps its mode, and its owner and group where this process may give them, whichever
// way it is rewritten. After a failed open the first use of the number raises 52, later
// uses do nothing. An open number is closed first.
void open_file(const std::string& name, FileMode mode, int number,
               std::source_location where = std::source_location::current());

// Writes a number in the form " 12 " / "-12 ": sign position, digits, one space.
void print_to_file(int number, std::int32_t value,
                   std::source_location where = std::source_location::current());
// Writes CR LF.
void end_file_line(int number, std::source_location where = std::source_location::current());

// Reads the next number for a field of the width of `field`, which takes the value (the rules
// are in number_input.hpp). Errors: 62 at the end of the file before a number, 6 for a value
// out of range or too long; the field is then 0 and later reads from that file leave their
// fields alone until it is closed. A number that is not open for input raises 52 and leaves
// the field as it was.
void input_number_from_file(int number, std::int16_t& field,
                            std::source_location where = std::source_location::current());
void input_number_from_file(int number, std::int32_t& field,
                            std::source_location where = std::source_location::current());

// Closes a file (a number that is not open is no error). An output file then replaces its
// target; a failure there raises 75 and leaves the target as it was. After a failed write
// (75 at the write) the rewrite is dropped without a second error.
void close_file(int number, std::source_location where = std::source_location::current());

// Removes the temporary files that rewrites of `name` left beside it when their program was
// killed (".Log.txt.XXXXXX" for "Log.txt"); one that a running program is still writing is
// kept. Called once at start, in the working folder.
void remove_abandoned_rewrites(const std::string& name);

// Closes every file at the end of the program. Output files not closed by the game are
// discarded, so a rewrite cut off by the end leaves the old file whole.
void close_all_files();

}  // namespace platform
