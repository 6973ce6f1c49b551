// files_standin.cpp -- stand-in for the files module until it is merged.
#include "files.hpp"

namespace platform {

void close_all_files() {}

}  // namespace platform
