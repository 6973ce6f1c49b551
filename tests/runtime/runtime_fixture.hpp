// runtime_fixture.hpp -- what the runtime's tests share: a child process with pipes, an
// Xvfb server on a display it picks itself, and the probe in a real window with the X tools
// that look at it (xwininfo, xprop, xwd). Every wait polls for its condition with a timeout.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (None, Bool, Status) clash with gtest.
#include <X11/Xlib.h>

namespace runtime_testing {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = 30s;  // generous: ThreadSanitizer builds are slow

inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = kTimeout) {
    auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// A child process with pipes to its standard input, output and error.
class Child {
   public:
    Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
          int keep_fd = -1) {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            (void)keep_fd;
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
        fcntl(out_, F_SETFL, O_NONBLOCK);
        fcntl(err_, F_SETFL, O_NONBLOCK);
        signal(SIGPIPE, SIG_IGN);
    }
    ~Child() {
        if (running()) {
            kill(pid_, SIGKILL);
            wait_exit(5s);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0) close(fd);
    }

    void send(const std::string& line) {
        std::string text = line + "\n";
        if (write(in_, text.data(), text.size()) < 0) perror("send");
    }

    // The next output line that starts with `prefix` (earlier lines are dropped).
    std::optional<std::string> expect(const std::string& prefix,
                                      std::chrono::milliseconds timeout = kTimeout) {
        auto end = Clock::now() + timeout;
        for (;;) {
            auto newline = out_text_.find('\n');
            while (newline != std::string::npos) {
                std::string line = out_text_.substr(0, newline);
                out_text_.erase(0, newline + 1);
                if (line.rfind(prefix, 0) == 0) return line;
                newline = out_text_.find('\n');
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{out_, POLLIN, 0};
            poll(&fd, 1, int(std::min<long>(left.count(), 100)));
            if (!drain(out_, out_text_) && !running()) return std::nullopt;
        }
    }

    // The exit code, or -1 when it has not ended within the timeout.
    int wait_exit(std::chrono::milliseconds timeout = kTimeout) {
        if (exited_) return exit_code_;
        eventually([&] { return !running(); }, timeout);
        return exited_ ? exit_code_ : -1;
    }

    bool running() {
        if (exited_ || pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        exited_ = true;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

    // Forgets the output written so far.
    void drop_output() {
        drain(out_, out_text_);
        out_text_.clear();
    }

    std::string error_text() {
        drain(err_, err_text_);
        return err_text_;
    }
    int output_fd() const { return out_; }
    pid_t pid() const { return pid_; }

   private:
    static bool drain(int fd, std::string& text) {
        char chunk[4096];
        bool any = false;
        for (;;) {
            ssize_t got = read(fd, chunk, sizeof chunk);
            if (got <= 0) return any;
            text.append(chunk, std::size_t(got));
            any = true;
        }
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_text_, err_text_;
    bool exited_ = false;
    int exit_code_ = -1;
};

// An Xvfb server on a display number it picks itself.
class Server {
   public:
    Server()
        : xvfb_({"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                 "-noreset"},
                {}) {
        auto number = xvfb_.expect("", kTimeout);
        if (number) display_ = ":" + *number;
    }
    const std::string& display() const { return display_; }

   private:
    Child xvfb_;
    std::string display_;
};

struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const Geometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// The dialog's buttons in a screenshot: the centres of the grey runs on the row that has
// the most grey, left to right.
inline std::vector<std::pair<int, int>> dialog_buttons(const Picture& shot) {
    auto grey = [&](int x, int y) {
        const unsigned char* p = &shot.rgb[(std::size_t(y) * shot.width + x) * 3];
        return p[0] == 0xC0 && p[1] == 0xC0 && p[2] == 0xC0;
    };
    int best_row = -1, best_count = 0;
    for (int y = 0; y < shot.height; ++y) {
        int count = 0;
        for (int x = 0; x < shot.width; ++x) count += grey(x, y);
        if (count > best_count) best_row = y, best_count = count;
    }
    std::vector<std::pair<int, int>> centres;
    for (int x = 0; best_row >= 0 && x < shot.width;) {
        if (!grey(x, best_row)) {
            ++x;
            continue;
        }
        int start = x;
        while (x < shot.width &&
               (grey(x, best_row) || (x + 8 < shot.width && grey(x + 8, best_row))))
            ++x;
        centres.emplace_back((start + x) / 2, best_row);
    }
    return centres;
}

// Mesa's software renderer without its own rasterizer threads: they are not ours, and
// ThreadSanitizer sees their locking only in part.
inline std::map<std::string, std::string> probe_environment(const std::string& display) {
    return {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"LP_NUM_THREADS", "0"}};
}

class Runtime : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        probe_.emplace(std::vector<std::string>{PROBE_PATH}, probe_environment(server_.display()));
        ASSERT_TRUE(probe_->expect("ready")) << probe_->error_text();
        ASSERT_TRUE(eventually(
            [&] { return !(window_ = tool("xdotool search --name '^Runtime Probe$'")).empty(); }));
        window_ = window_.substr(0, window_.find('\n'));
    }

    void TearDown() override {
        if (probe_ && probe_->running()) {
            probe_->send("quit");
            EXPECT_EQ(probe_->wait_exit(), 0);
        }
        if (probe_) {
            EXPECT_EQ(probe_->error_text().find("ThreadSanitizer"), std::string::npos)
                << probe_->error_text();
        }
    }

    // Runs an X tool against the test's display; its standard output.
    std::string tool(const std::string& command) {
        std::string line = "DISPLAY=" + server_.display() + " " + command + " 2>/dev/null";
        std::string text;
        if (FILE* pipe = popen(line.c_str(), "r")) {
            char chunk[4096];
            std::size_t got;
            while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
            pclose(pipe);
        }
        return text;
    }

    Geometry geometry() {
        std::istringstream info(tool("xwininfo -id " + window_));
        Geometry g;
        std::string line;
        while (std::getline(info, line)) {
            auto value = [&](const char* label, int& field) {
                auto at = line.find(label);
                if (at != std::string::npos)
                    field = std::stoi(line.substr(at + std::strlen(label)));
            };
            value("Absolute upper-left X:", g.x);
            value("Absolute upper-left Y:", g.y);
            value("Width:", g.width);
            value("Height:", g.height);
        }
        return g;
    }

    bool size_becomes(int width, int height) {
        return eventually([&] {
            Geometry g = geometry();
            return g.width == width && g.height == height;
        });
    }

    // The window's pixels as the X server holds them (xwd, converted to a binary PPM).
    Picture screenshot() {
        std::string ppm = tool("xwd -silent -id " + window_ + " | /usr/bin/convert xwd:- ppm:-");
        Picture picture;
        std::istringstream in(ppm);
        // The header's fields, between which convert puts a comment (the window's name).
        auto field = [&in] {
            std::string token;
            while (in >> token && token[0] == '#') std::getline(in, token);
            return token;
        };
        std::string magic = field();
        picture.width = std::atoi(field().c_str());
        picture.height = std::atoi(field().c_str());
        int max = std::atoi(field().c_str());
        in.get();
        if (magic != "P6" || max != 255) return {};
        picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
        in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
        if (!in) return {};
        return picture;
    }

    // Asks the probe until its answer to `command` is `wanted`; the last answer.
    std::string ask_until(const std::string& command, const std::string& wanted) {
        std::string last;
        eventually([&] {
            probe_->send(command);
            auto answer = probe_->expect(command, 5s);
            last = answer.value_or("");
            return last == wanted;
        });
        return last;
    }

    void show_game_screen() {
        probe_->send("screen 300 400");
        ASSERT_TRUE(probe_->expect("screen"));
        probe_->send("centre");
        ASSERT_TRUE(probe_->expect("centred"));
        // Pointer positions below are relative to the window: it must stand where it stays.
        Geometry centred{(1920 - 300) / 2, (1080 - 400) / 2, 300, 400};
        ASSERT_TRUE(eventually([&] { return geometry() == centred; })) << geometry();
    }

    // A tone of a minute holds the program thread in its wait for most of it; an end asked
    // for meanwhile ends the program there, with exit code 0, long before the wait is over.
    void start_tone_wait() {
        probe_->send("tone");
        ASSERT_TRUE(probe_->expect("tone"));
    }
    void expect_tone_wait_cut() {
        EXPECT_EQ(probe_->wait_exit(), 0);
        EXPECT_FALSE(probe_->expect("toned", 1s));  // the wait was cut, not sat out
    }

    // One server per test process, started at the first test that needs it.
    static Server& server() {
        static Server started;
        return started;
    }
    Server& server_ = server();
    std::optional<Child> probe_;
    std::string window_;
};

}  // namespace runtime_testing
