// events.cpp -- the pending-event flag and the installed event poll.
#include "events.hpp"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> poll_wanted{false};
std::atomic<PollFunction> installed_poll{nullptr};

}  // namespace

void request_poll() { poll_wanted.store(true, std::memory_order_release); }

void statement_boundary() {
    if (!poll_wanted.load(std::memory_order_acquire)) return;
    PollFunction poll = installed_poll.load(std::memory_order_acquire);
    if (poll == nullptr) return;  // no runtime: errors stay queued for take_pending_errors
    poll_wanted.store(false, std::memory_order_release);
    poll();
}

void install_event_poll(PollFunction poll) {
    installed_poll.store(poll, std::memory_order_release);
    if (poll != nullptr) request_poll();
}

}  // namespace platform
