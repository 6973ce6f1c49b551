// data.hpp -- built-in data: a list of comma-separated words read one at a time.
#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace platform {

// Sets the list (each word followed by a comma, the last one too) and starts at its first word.
void restore_data(std::string_view list);

// The next word; past the last word raises error 4 ("Out of DATA") and gives "".
std::string read_data_word(std::source_location where = std::source_location::current());

}  // namespace platform
