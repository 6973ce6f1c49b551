// data.cpp -- the built-in data list, read one comma-separated word at a time.
#include "data.hpp"

#include "errors.hpp"
#include "events.hpp"

namespace platform {
namespace {

std::string list;           // program thread only
std::size_t next_word = 0;  // where the next word begins

}  // namespace

void restore_data(std::string_view words) {
    list.assign(words);
    next_word = 0;
    statement_boundary();
}

std::string read_data_word(std::source_location where) {
    std::string word;
    if (next_word >= list.size()) {
        raise_error(kOutOfData, where);
    } else {
        std::size_t comma = list.find(',', next_word);
        if (comma == std::string::npos) comma = list.size();  // a last word without its comma
        word = list.substr(next_word, comma - next_word);
        next_word = comma + 1;
    }
    statement_boundary();
    return word;
}

}  // namespace platform
