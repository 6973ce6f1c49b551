// idle_bench.cpp -- what the game costs at rest in a real window, against small freeglut
// programs measured in the same run on the same X server.
//
// It starts its own Xvfb, then each reference program (bench/reference/) and each game
// folder given (a copy in a temporary folder, with a Log.txt so no first-run notice
// shows), one at a time, and prints:
//   - idle CPU over a few seconds (user + system of all threads, from /proc/PID/stat), and
//     the game's ratio to the reference that clears and swaps 300 × 400 at 60 Hz;
//   - idle RSS, and the game's difference to the reference that uploads a texture at 60 Hz;
//   - key "C" (sent with XTest) to the new wallet digits on the screen (the window's pixels
//     read with XGetImage), median and 90th percentile, against key to new pixels in the
//     reference that redraws on a key;
//   - exec to the cabinet on the screen, against exec to the first frame of a bare
//     freeglut window.
//
// Usage: idle_bench [--seconds S] [--presses N] [--game NAME=FOLDER]...
// Without --game it measures the game in ../game beside this program's folder; several
// --game options compare builds in one run. IDLE_BENCH_PHASES=1 also prints each start's
// phases (the window shown, at 300 × 400, the cabinet).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Options {
    double idle_seconds = 5;
    int presses = 40;
    int start_runs = 5;
    std::vector<std::pair<std::string, fs::path>> games;
};

// ---- Processes ----

pid_t spawn(const std::vector<std::string>& args, const std::string& display, int out_fd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        if (out_fd >= 0) dup2(out_fd, 1);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// User + system time of every thread of the process, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {  // field 3 is the state
        if (index == 14) utime = std::stod(field);
        if (index == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double rss_megabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// ---- The X server and its windows ----

struct Server {
    pid_t pid = -1;
    std::string display;
};

Server start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Server server;
    server.pid = fork();
    if (server.pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten",
               "tcp", "-noreset", nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buffer[32] = {};
    ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    if (got > 0) server.display = ":" + std::to_string(std::atoi(buffer));
    return server;
}

struct Rect {
    int x, y, w, h;
};

// A mapped top-level window of that name and size, or 0.
Window find_window(Display* d, const std::string& name, int width, int height) {
    Window root_back, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* title = nullptr;
        if (XFetchName(d, children[i], &title) && title != nullptr) {
            XWindowAttributes a{};
            if (name == title && XGetWindowAttributes(d, children[i], &a) &&
                a.map_state == IsViewable && a.width == width && a.height == height)
                found = children[i];
        }
        if (title != nullptr) XFree(title);
    }
    if (children != nullptr) XFree(children);
    return found;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// The window's pixels in a rectangle as 0xRRGGBB, empty when it cannot be read.
std::vector<std::uint32_t> read_pixels(Display* d, Window w, Rect r) {
    XImage* image = XGetImage(d, w, r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (image == nullptr) return pixels;
    pixels.reserve(std::size_t(r.w) * r.h);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

bool uniform(const std::vector<std::uint32_t>& pixels) {
    return std::adjacent_find(pixels.begin(), pixels.end(), std::not_equal_to<>()) == pixels.end();
}

// Polls at about 4,000 a second until `done` or the timeout; the time it took, or nothing.
template <class Done>
std::optional<double> time_until(Done done, double since, double timeout) {
    while (now_seconds() - since < timeout) {
        if (done()) return now_seconds() - since;
        std::this_thread::sleep_for(250us);
    }
    return std::nullopt;
}

// ---- What is measured ----

// The game's wallet digits (text row 23 from column 22) and its first bet button.
constexpr Rect kWalletDigits{168, 352, 80, 16};
constexpr Rect kButton{50, 181, 66, 59};
constexpr Rect kReferencePatch{10, 10, 16, 16};
const std::string kGameTitle = "Vantor 9062 Slot Machine";

struct Subject {
    std::string label;
    std::vector<std::string> command;
    std::string title;
    bool is_game = false;
    bool takes_keys = false;
};

struct Figures {
    double cpu_percent = 0, rss = 0;
    std::vector<double> latencies_ms, starts_ms;
};

bool cabinet_shown(Display* d, Window w) {
    auto wallet = read_pixels(d, w, kWalletDigits);
    auto button = read_pixels(d, w, kButton);
    return !wallet.empty() && !uniform(wallet) && !button.empty() && !uniform(button);
}

bool first_frame_shown(Display* d, Window w) {
    auto patch = read_pixels(d, w, kReferencePatch);
    return !patch.empty() && patch[0] != 0;
}

// Exec to the picture on the screen: the cabinet for the game, the first frame otherwise.
std::optional<double> start_up(Display* d, const Subject& s, const std::string& display,
                               pid_t& pid) {
    double start = now_seconds();
    pid = spawn(s.command, display);
    Window w = 0;
    double opened = 0, sized = 0;  // the window's first appearance, at 300 × 400
    auto took = time_until(
        [&] {
            // Older builds open the window as "slot-machine", newer ones with the title.
            if (opened == 0 && (find_window(d, "slot-machine", 640, 400) != 0 ||
                                find_window(d, s.title, 640, 400) != 0))
                opened = now_seconds();
            if (w == 0 && (w = find_window(d, s.title, 300, 400)) != 0) sized = now_seconds();
            return w != 0 && (s.is_game ? cabinet_shown(d, w) : first_frame_shown(d, w));
        },
        start, 20);
    if (took && s.is_game && std::getenv("IDLE_BENCH_PHASES") != nullptr)
        std::printf("  %s: window %.0f ms, 300 x 400 %.0f ms, cabinet %.0f ms\n", s.label.c_str(),
                    opened > 0 ? (opened - start) * 1000 : -1, (sized - start) * 1000,
                    *took * 1000);
    return took;
}

double idle_cpu_percent(pid_t pid, double seconds) {
    double cpu = cpu_seconds(pid), wall = now_seconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return 100 * (cpu_seconds(pid) - cpu) / (now_seconds() - wall);
}

// Key "c" to changed pixels in the region, `presses` times at random phases.
std::vector<double> key_latencies(Display* d, Window w, Rect region, bool digits, int presses) {
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XWarpPointer(d, 0, w, 0, 0, 0, 0, 290, 10);
    XSync(d, False);
    std::this_thread::sleep_for(200ms);
    KeyCode c = XKeysymToKeycode(d, XK_c);
    std::mt19937 random(9062);
    std::uniform_int_distribution<int> pause_ms(120, 220);
    std::vector<double> latencies;
    for (int i = 0; i < presses; ++i) {
        auto before = read_pixels(d, w, region);
        double start = now_seconds();
        XTestFakeKeyEvent(d, c, True, 0);
        XFlush(d);
        auto took = time_until(
            [&] {
                auto pixels = read_pixels(d, w, region);
                return pixels != before && !(digits && uniform(pixels));
            },
            start, 2);
        XTestFakeKeyEvent(d, c, False, 0);
        XFlush(d);
        if (took) latencies.push_back(*took * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    }
    return latencies;
}

Figures measure(Display* d, const Subject& s, const std::string& display, const Options& o) {
    Figures f;
    for (int run = 0; run < o.start_runs; ++run) {
        pid_t pid = -1;
        auto took = start_up(d, s, display, pid);
        if (took) f.starts_ms.push_back(*took * 1000);
        bool last = run + 1 == o.start_runs;
        if (last && took) {
            std::this_thread::sleep_for(1500ms);  // let the start settle
            f.cpu_percent = idle_cpu_percent(pid, o.idle_seconds);
            f.rss = rss_megabytes(pid);
            Window w = find_window(d, s.title, 300, 400);
            if (s.takes_keys)
                f.latencies_ms = key_latencies(d, w, s.is_game ? kWalletDigits : kReferencePatch,
                                               s.is_game, o.presses);
        }
        stop(pid);
    }
    return f;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    double at = fraction * double(values.size() - 1);
    auto low = std::size_t(at);
    std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

// A copy of the game's folder with a play log of 100 coins, so no first-run notice shows.
fs::path copy_game(const fs::path& folder, const fs::path& into) {
    fs::create_directories(into);
    fs::copy(folder, into, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(into / "Log.txt", std::ios::binary) << " 0  0  0  0  0  0  100  0 \r\n";
    return into / "slot-machine";
}

Options parse(int argc, char** argv, const fs::path& here) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i], value = argv[i + 1];
        if (option == "--seconds") o.idle_seconds = std::atof(value.c_str());
        if (option == "--presses") o.presses = std::atoi(value.c_str());
        if (option == "--game") {
            auto equals = value.find('=');
            o.games.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        }
    }
    if (o.games.empty()) o.games.emplace_back("game", here.parent_path() / "game");
    return o;
}

void print_line(const std::string& label, const Figures& f) {
    std::printf("%-34s %7.1f %% %8.1f MB %8.1f %8.1f ms %8.1f ms\n", label.c_str(), f.cpu_percent,
                f.rss, percentile(f.latencies_ms, 0.5), percentile(f.latencies_ms, 0.9),
                percentile(f.starts_ms, 0.5));
}

}  // namespace

int main(int argc, char** argv) {
    fs::path here = fs::canonical("/proc/self/exe").parent_path();
    Options o = parse(argc, argv, here);
    Server server = start_xvfb();
    Display* d = server.display.empty() ? nullptr : XOpenDisplay(server.display.c_str());
    int event_base, error_base, major, minor;
    if (d == nullptr || !XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "idle_bench: no Xvfb with XTest\n");
        if (server.pid > 0) stop(server.pid);
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);  // windows come and go while we look at them
    // The game's copy on a memory file system where there is one: the play log is saved
    // (and synced) before the wallet is redrawn, and a busy disk would be measured too.
    fs::path temporary =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path scratch = temporary / ("idle_bench." + std::to_string(getpid()));

    std::vector<Subject> subjects = {
        {"reference clear+swap 60 Hz",
         {(here / "reference/clear_swap").string()},
         "Reference Clear"},
        {"reference texture 60 Hz", {(here / "reference/texture").string()}, "Reference Texture"},
        {"reference redraw on key",
         {(here / "reference/redraw_on_key").string()},
         "Reference Key",
         false,
         true},
    };
    for (const auto& [name, folder] : o.games)
        subjects.push_back(
            {"game " + name, {copy_game(folder, scratch / name).string()}, kGameTitle, true, true});

    std::printf("idle %.0f s, %d presses of \"C\" at speed 1, start-up median of %d runs\n",
                o.idle_seconds, o.presses, o.start_runs);
    std::printf("%-34s %9s %11s %11s %11s %11s\n", "", "idle CPU", "idle RSS", "key median",
                "key p90", "start-up");
    std::vector<Figures> figures;
    for (const auto& s : subjects) {
        figures.push_back(measure(d, s, server.display, o));
        print_line(s.label, figures.back());
        std::fflush(stdout);
    }
    const Figures& clear = figures[0];
    const Figures& texture = figures[1];
    for (std::size_t i = 3; i < subjects.size(); ++i) {
        const Figures& g = figures[i];
        std::printf(
            "%s: idle CPU %.2f x clear+swap, RSS %+.1f MB over texture, key to digits "
            "%.1f / %.1f ms (reference %.1f / %.1f), exec to cabinet %.0f ms (bare "
            "first frame %.0f ms)\n",
            subjects[i].label.c_str(),
            clear.cpu_percent > 0 ? g.cpu_percent / clear.cpu_percent : 0, g.rss - texture.rss,
            percentile(g.latencies_ms, 0.5), percentile(g.latencies_ms, 0.9),
            percentile(figures[2].latencies_ms, 0.5), percentile(figures[2].latencies_ms, 0.9),
            percentile(g.starts_ms, 0.5), percentile(figures[2].starts_ms, 0.5));
    }
    XCloseDisplay(d);
    stop(server.pid);
    fs::remove_all(scratch);
    return 0;
}
