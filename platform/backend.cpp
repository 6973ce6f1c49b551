// backend.cpp -- the backend in use, and the plain one used when none is installed.
#include "backend.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace platform {
namespace {

// The steady clock, real sleep, no window: what plain unit tests run on.
class PlainBackend final : public WindowlessBackend {
   public:
    double monotonic_now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    double time_of_day_now() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::tm local{};
        localtime_r(&now.tv_sec, &local);
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec * 1e-9;
    }
    void sleep_until(double deadline) override {
        double wait = deadline - monotonic_now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    bool report_error(const RuntimeError& error) override {
        std::fprintf(stderr, "Unhandled Error #%d: %s (in %s, line %u)\n", error.code,
                     error.message.c_str(), error.routine.c_str(), error.line);
        return true;
    }
    void show_critical(const std::string& title, const std::string& message) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    }
};

PlainBackend plain_backend;
Backend* current = &plain_backend;

}  // namespace

Backend& backend() { return *current; }
void install_backend(Backend* backend) { current = backend != nullptr ? backend : &plain_backend; }

}  // namespace platform
