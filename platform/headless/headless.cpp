// headless.cpp -- the platform on a virtual clock: scripted input, no window, no device.
//
// The clock moves only when the program sleeps; it moves in steps of at most a millisecond,
// and at each step the scripted events due by then are delivered and the timer is checked,
// just as the real timer thread would. Everything runs on the calling thread.
#include "headless.hpp"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "../backend.hpp"
#include "../events.hpp"
#include "../files.hpp"
#include "../image.hpp"
#include "../input.hpp"
#include "../random.hpp"
#include "../runtime_core.hpp"
#include "../timing.hpp"

namespace platform::headless {

Script& Script::key(double at, const std::string& key) {
    events_.push_back({Event::Key, at, key});
    return *this;
}

Script& Script::keys(double at, const std::string& chars) {
    for (char c : chars) key(at, std::string(1, c));
    return *this;
}

Script& Script::move(double at, int x, int y) {
    events_.push_back({Event::Move, at, {}, 0, x, y});
    return *this;
}

Script& Script::press(double at, int button, int x, int y) {
    events_.push_back({Event::Press, at, {}, button, x, y});
    return *this;
}

Script& Script::release(double at, int button, int x, int y) {
    events_.push_back({Event::Release, at, {}, button, x, y});
    return *this;
}

Script& Script::click(double at, int x, int y, double held) {
    press(at, kLeftButton, x, y);
    return release(at + held, kLeftButton, x, y);
}

Script& Script::close_window(double at) {
    events_.push_back({Event::Close, at, {}});
    return *this;
}

namespace {

constexpr double kStep = 0.001;  // the timer is checked at least once per virtual millisecond
constexpr double kDay = 86400.0;
constexpr std::uint32_t kRandomStart = 0x50000;

class HeadlessBackend final : public Backend {
   public:
    HeadlessBackend(const Options& options, Result& result)
        : options_(options), result_(result), events_(options.script.events()) {
        std::stable_sort(events_.begin(), events_.end(),
                         [](const auto& a, const auto& b) { return a.at < b.at; });
    }

    double now() const { return now_; }

    double monotonic_now() override { return now_; }
    double time_of_day_now() override { return std::fmod(options_.time_of_day + now_, kDay); }

    void sleep_until(double deadline) override {
        while (now_ < deadline) {
            now_ = std::min(deadline, now_ + kStep);
            arrive_at_now();
        }
    }

    // What is due at the current virtual time: scripted input, the end, the timer.
    void arrive_at_now() {
        deliver_due_events();
        if (now_ >= options_.end_after && !close_requested()) request_close();
        check_timer(now_);
        call_on_poll();
    }

    void call_on_poll() {
        if (options_.on_poll) options_.on_poll(now_);
    }

    void wait_for_window() override {}
    void set_title(const std::string& title) override { log("title " + title); }
    void set_icon() override { log("icon"); }
    void follow_screen_size(int width, int height) override {
        set_view_geometry(width, height, 0, 0, width, height);
        log("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void centre_window() override { log("centre"); }

    bool report_error(const RuntimeError& error) override {
        result_.errors.push_back(error);
        return options_.answer == ErrorAnswer::Continue;
    }

    void show_critical(const std::string& title, const std::string& message) override {
        result_.critical = title + ": " + message;
        end_program_with(EndReason::Critical, 1);
    }

   private:
    void log(std::string entry) { result_.window_log.push_back(std::move(entry)); }

    void deliver_due_events() {
        while (next_event_ < events_.size() && events_[next_event_].at <= now_) {
            deliver(events_[next_event_++]);
        }
    }

    static void deliver(const Script::Event& event) {
        switch (event.kind) {
            case Script::Event::Key:
                push_key(event.key);
                break;
            case Script::Event::Move:
                mouse_move_event(event.x, event.y);
                break;
            case Script::Event::Press:
                mouse_button_event(event.button, true, event.x, event.y);
                break;
            case Script::Event::Release:
                mouse_button_event(event.button, false, event.x, event.y);
                break;
            case Script::Event::Close:
                request_close();
                break;
        }
    }

    const Options& options_;
    Result& result_;
    std::vector<Script::Event> events_;
    std::size_t next_event_ = 0;
    double now_ = 0;
};

HeadlessBackend* active = nullptr;

// The script's look at the program (also taken at every sleep step), then the platform's poll.
void headless_poll() {
    if (active != nullptr) active->call_on_poll();
    runtime_event_poll();
}

// Every piece of platform state back to how a fresh process starts.
void reset_platform_state() {
    reset_images();
    reset_input();
    reset_timing();
    close_all_files();
    set_random_state(kRandomStart);
    take_pending_errors();
    reset_runtime();
}

// The working folder for the run, put back when the run is over.
class FolderChange {
   public:
    explicit FolderChange(const std::string& folder) {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer) != nullptr) saved_ = buffer;
        ok_ = chdir(folder.c_str()) == 0;
    }
    ~FolderChange() {
        if (!saved_.empty() && chdir(saved_.c_str()) != 0) saved_.clear();
    }
    bool ok() const { return ok_; }

   private:
    std::string saved_;
    bool ok_ = false;
};

}  // namespace

Result run(GameMain game_main, const Options& options) {
    Result result;
    FolderChange folder(options.folder);
    if (!folder.ok()) return result;
    reset_platform_state();
    remove_abandoned_rewrites("Log.txt");  // what a killed earlier run left, as a real start
    HeadlessBackend headless(options, result);
    install_backend(&headless);
    active = &headless;
    start_sound_engine(options.sound);
    install_event_poll(headless_poll);
    headless.arrive_at_now();  // what the script has at time 0

    result.exit_code = run_program(game_main);
    result.quit_by_game = end_reason() == EndReason::Quit;
    result.ended_at = headless.now();
    result.tones = recorded_tones();
    result.looped = looping_sounds();

    finish_program();
    install_event_poll(nullptr);
    take_pending_errors();
    active = nullptr;
    install_backend(nullptr);
    return result;
}

double now() { return active != nullptr ? active->now() : 0.0; }

}  // namespace platform::headless
