// window.cpp -- the game's window requests, handed to the backend.
#include "window.hpp"

#include "backend.hpp"
#include "events.hpp"

namespace platform {

void set_window_icon() {
    backend().wait_for_window();
    backend().set_icon();
    statement_boundary();
}

void set_window_title(const std::string& title) {
    backend().set_title(title);
    statement_boundary();
}

void move_window(WindowPlacement placement) {
    backend().wait_for_window();
    if (placement == WindowPlacement::Centre) backend().centre_window();
    statement_boundary();
}

}  // namespace platform
