// game_e2e_test.cpp -- the built game in a real window: Xvfb on a free display, the game
// copied to a temporary folder, driven by xdotool and checked by screenshots
// (xwd | convert) and by the log it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_routines.hpp"
#include "game_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Polls a condition every 100 ms until it holds or the time is up.
bool wait_until(const std::function<bool()>& condition, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

std::string command_output(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[65536];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    int result = pclose(pipe);
    if (status != nullptr) *status = result;
    return output;
}

// Without a folder the child's stderr goes nowhere; with `errors` it goes to that file.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& folder = "", const std::string& errors = "") {
    pid_t pid = fork();
    if (pid == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        if (!errors.empty()) {
            int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file, 2);
        }
        for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        if (folder.empty()) {
            int null = open("/dev/null", 1);
            dup2(null, 2);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Waits for a child; -1 when it has not ended in time.
int wait_for_exit(pid_t pid, double seconds) {
    int status = 0;
    bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t at(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    bool valid() const { return width == 300 && height == 400; }
};

int channel_distance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        int d =
            std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
        most = std::max(most, d);
    }
    return most;
}

bool near(std::uint32_t a, std::uint32_t b) { return channel_distance(a, b) <= 3; }

// The symbol whose picture over black is closest to reel r's pay line, 0 if none is close.
int symbol_in_shot(const Shot& shot, int reel) {
    const auto& blocks = game_test::symbol_blocks();
    int best = 0;
    long best_error = 0;
    for (int code = 1; code <= 5; ++code) {
        long error = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                error += channel_distance(shot.at(94 + 40 * (reel - 1) + x, 276 + y),
                                          blocks[code][y * 32 + x]);
        if (best == 0 || error < best_error) {
            best = code;
            best_error = error;
        }
    }
    return best_error <= 32 * 32 * 2 ? best : 0;
}

bool same_region(const Shot& a, const Shot& b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (!near(a.at(x, y), b.at(x, y))) return false;
    return true;
}

class GameWindow : public ::testing::Test {
   protected:
    void SetUp() override {
        start_xvfb();
        ASSERT_GT(display_, 0) << "no Xvfb";
        folder_ = fs::temp_directory_path() /
                  ("slot-e2e-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const std::string& file : game_test::asset_files())
            fs::copy_file(fs::path(GAME_DIR) / file, folder_ / file);
        fs::copy_file(fs::path(GAME_DIR) / "slot-machine", folder_ / "slot-machine");
    }

    void TearDown() override {
        if (game_ > 0 && waitpid(game_, nullptr, WNOHANG) == 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    void start_xvfb() {
        for (int n = 90 + getpid() % 50; n < 400; ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            xvfb_ = spawn({"Xvfb", ":" + std::to_string(n), "-screen", "0", "1024x768x24",
                           "-nolisten", "tcp"},
                          {});
            display_ = n;
            bool up = wait_until(
                [&] {
                    int status = -1;
                    command_output(x("xdpyinfo") + " >/dev/null 2>&1", &status);
                    return status == 0;
                },
                10);
            if (up) return;
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
            display_ = 0;
        }
    }

    std::string x(const std::string& command) const {
        return "DISPLAY=:" + std::to_string(display_) + " " + command;
    }

    // With `keep_errors` the game's stderr, where each error is reported before its dialog
    // waits, goes to a file beside the game (errors_text).
    void start_game(bool keep_errors = false) {
        game_ = spawn({(folder_ / "slot-machine").string()},
                      {"DISPLAY=:" + std::to_string(display_), "SDL_AUDIODRIVER=dummy"},
                      folder_.string(), keep_errors ? (folder_ / "errors.txt").string() : "");
        ASSERT_TRUE(wait_until(
            [&] {
                std::string found = command_output(
                    x("xdotool search --name 'Vantor 9062 Slot Machine' 2>/dev/null"));
                window_ = found.substr(0, found.find('\n'));
                return !window_.empty();
            },
            20))
            << "the window did not appear";
    }

    Shot shot() const {
        Shot result;
        std::string png =
            command_output(x("xwd -silent -id " + window_ +
                             " 2>/dev/null | /usr/bin/convert xwd:- png:- 2>/dev/null"));
        if (png.empty()) return result;
        int channels = 0;
        unsigned char* pixels = stbi_load_from_memory(
            reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size()),
            &result.width, &result.height, &channels, 3);
        if (pixels == nullptr) return Shot{};
        result.rgb.assign(pixels, pixels + result.width * result.height * 3);
        stbi_image_free(pixels);
        return result;
    }

    // Waits for a screenshot of the whole game screen that passes the test. Before the
    // window is centred it may stand partly off the desktop, and a shot of it is cut; `cut_ok`
    // takes such shots too.
    Shot wait_for_shot(const std::function<bool(const Shot&)>& test, double seconds,
                       bool cut_ok = false) const {
        Shot found;
        wait_until(
            [&] {
                found = shot();
                bool usable =
                    found.valid() || (cut_ok && found.width >= 200 && found.height >= 300);
                return usable && test(found);
            },
            seconds);
        return found;
    }

    void key(const std::string& name) const {
        command_output(
            x("xdotool windowfocus --sync " + window_ + " key " + name + " 2>/dev/null"));
    }
    // The game sees only the newest mouse state, once a pass: a test holds the button until
    // it sees the game act on it, however slowly a loaded machine runs the game.
    void press(int px, int py) const {
        command_output(x("xdotool mousemove --window " + window_ + " " + std::to_string(px) + " " +
                         std::to_string(py) + " mousedown 1 2>/dev/null"));
    }
    void release() const { command_output(x("xdotool mouseup 1 2>/dev/null")); }

    // Esc typed during a spin is lost, so it is typed again until the game has ended.
    int quit_with_escape() const {
        for (int attempt = 0; attempt < 6; ++attempt) {
            key("Escape");
            int code = wait_for_exit(game_, 5);
            if (code != -1) return code;
        }
        return -1;
    }

    std::string errors_text() const {
        std::ifstream in(folder_ / "errors.txt", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The error numbers reported so far, in order, and whether the last one's dialog still
    // waits for its answer ("Continue? " with no answer after it).
    std::vector<int> errors_reported(bool* waiting = nullptr) const {
        std::string text = errors_text();
        std::vector<int> numbers;
        const std::string mark = "Unhandled Error #";
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
            numbers.push_back(std::atoi(text.c_str() + at + mark.size()));
        if (waiting != nullptr) {
            std::size_t asked = text.rfind("Continue? ");
            *waiting = asked != std::string::npos && text.size() == asked + 10;
        }
        return numbers;
    }
    bool dialog_waiting() const {
        bool waiting = false;
        errors_reported(&waiting);
        return waiting;
    }

    // Answers each dialog with `answer` as it comes, until none has come for `quiet`
    // seconds and the reels have stood still as long; false when that never happens.
    bool answer_dialogs_until_quiet(const std::string& answer, double quiet, double seconds) {
        Shot previous = shot();
        Clock::time_point quiet_since = Clock::now();
        return wait_until(
            [&] {
                if (dialog_waiting()) {
                    key(answer);
                    wait_until([&] { return !dialog_waiting(); }, 10);
                    quiet_since = Clock::now();
                }
                Shot now = shot();
                if (!now.valid() || !previous.valid() ||
                    !same_region(now, previous, 94, 260, 205, 323))
                    quiet_since = Clock::now();
                previous = now;
                return Clock::now() - quiet_since >= std::chrono::duration<double>(quiet);
            },
            seconds);
    }

    void write_log(const std::string& line) const {
        std::ofstream(folder_ / "Log.txt", std::ios::binary) << line << "\r\n";
    }
    void make_log_read_only() const {
        fs::permissions(folder_ / "Log.txt",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }

    std::vector<long> logged() const {
        std::ifstream in(folder_ / "Log.txt", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return game_test::log_numbers(all.str());
    }

    int display_ = 0;
    pid_t xvfb_ = -1;
    pid_t game_ = -1;
    fs::path folder_;
    std::string window_;
};

bool cabinet_shown(const Shot& s) {
    return near(s.at(50, 241), 0x281300) && near(s.at(50, 345), 0xFFFFFF) &&
           near(s.at(249, 399), 0x28139E);
}

TEST_F(GameWindow, FirstRunNoticeCabinetAndQuit) {
    start_game();
    Shot notice = wait_for_shot(
        [](const Shot& s) {
            for (int x = 0; x < 150; ++x)
                if (s.at(x, 8) != 0) return true;  // the notice's first row
            return false;
        },
        20, true);
    ASSERT_FALSE(notice.rgb.empty()) << "no notice";
    EXPECT_TRUE(fs::exists(folder_ / "Log.txt")) << "written before the answer";
    key("space");

    Shot cabinet = wait_for_shot(cabinet_shown, 20);
    ASSERT_TRUE(cabinet.valid() && cabinet_shown(cabinet)) << "no cabinet";
    EXPECT_TRUE(near(cabinet.at(60, 320), 0x28134F));
    EXPECT_TRUE(near(cabinet.at(250, 374), 0xFFFFFF));
    EXPECT_TRUE(near(cabinet.at(104, 352), 0x000000)) << "the wallet text's cells";
    EXPECT_TRUE(near(cabinet.at(52, 18), 0xFFFFFF)) << "the logo backdrop";
    EXPECT_TRUE(near(cabinet.at(93, 300), 0xFFFFFF)) << "a reel border";
    EXPECT_EQ(symbol_in_shot(cabinet, 1), 4) << "reel at 0 shows orange";
    // Task bars name, group and match the window by these.
    EXPECT_EQ(command_output(x("xprop -id " + window_ + " WM_NAME WM_ICON_NAME WM_CLASS")),
              "WM_NAME(STRING) = \"Vantor 9062 Slot Machine\"\n"
              "WM_ICON_NAME(STRING) = \"Vantor 9062 Slot Machine\"\n"
              "WM_CLASS(STRING) = \"slot-machine\", \"SlotMachine\"\n");

    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(quit_with_escape(), 0);
    std::vector<long> log = logged();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_GE(log[7], 2) << "seconds counted while playing";
    EXPECT_EQ(log[6], 0);
}

TEST_F(GameWindow, HundredBetSpinAndSettledLog) {
    std::ofstream(folder_ / "Log.txt", std::ios::binary) << " 0  0  0  0  0  0  0  0 \r\n";
    start_game();
    Shot rest = wait_for_shot(cabinet_shown, 20);
    ASSERT_TRUE(rest.valid() && cabinet_shown(rest));

    key("c");
    ASSERT_TRUE(wait_until(
        [&] {
            std::vector<long> log = logged();
            return log.size() == 8 && log[6] == 100;
        },
        20))
        << "the hundred";

    press(80, 200);
    Shot lit =
        wait_for_shot([&](const Shot& s) { return !same_region(s, rest, 50, 181, 115, 239); }, 20);
    release();  // a spin lasts 1.5 s at least, so the next pass finds the button up
    ASSERT_TRUE(lit.valid()) << "the lit button never showed";
    EXPECT_TRUE(same_region(lit, rest, 117, 181, 249, 239)) << "only button 1 lights";

    // The reels have stopped once their windows have stayed the same for two seconds: while
    // a spin runs, reel 3 moves on every pass.
    bool moved = false;
    Shot previous = lit;
    Clock::time_point still_since = Clock::now();
    Shot last = wait_for_shot(
        [&](const Shot& s) {
            if (!same_region(s, previous, 94, 260, 205, 323)) {
                moved = true;
                still_since = Clock::now();
            }
            previous = s;
            return moved && Clock::now() - still_since >= std::chrono::seconds(2);
        },
        60);
    ASSERT_TRUE(moved) << "the reels never moved";
    ASSERT_TRUE(last.valid());
    ASSERT_GE(Clock::now() - still_since, std::chrono::seconds(2)) << "the reels never stopped";
    int shown[3];
    for (int reel = 1; reel <= 3; ++reel) {
        shown[reel - 1] = symbol_in_shot(last, reel);
        ASSERT_NE(shown[reel - 1], 0) << "reel " << reel;
    }

    EXPECT_EQ(quit_with_escape(), 0);
    std::vector<long> log = logged();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], 1) << "one coin played";
    EXPECT_EQ(log[6], 100 - 1 + payout_for(1, shown[0], shown[1], shown[2]))
        << shown[0] << shown[1] << shown[2];
}

// ---- The error dialog and the mouse ----
// A button held when the error dialog opens and released while it is open is seen released
// once the dialog is answered: the game does not go on as if it were held for ever.

// Button1On.png missing: each bet of 1 reports error 258 when it lights the button. One
// click, the button let go while the dialog waits, one answer: one bet, one report.
TEST_F(GameWindow, ReleaseDuringTheDialogEndsTheClick) {
    fs::remove(folder_ / "Button1On.png");
    write_log(" 0  0  0  0  0  0  100  0 ");
    start_game(true);
    ASSERT_TRUE(wait_for_shot(cabinet_shown, 20).valid()) << "no cabinet";
    int bets = 0;
    for (const char* answer : {"y", "Return"}) {
        SCOPED_TRACE(answer);
        ++bets;
        press(80, 200);
        ASSERT_TRUE(wait_until([&] { return dialog_waiting(); }, 20)) << "no dialog";
        release();
        key(answer);
        EXPECT_TRUE(answer_dialogs_until_quiet("y", 3, 40)) << "the game never came to rest";
        EXPECT_EQ(errors_reported(), std::vector<int>(bets, 258));
        std::vector<long> log = logged();
        ASSERT_EQ(log.size(), 8u);
        EXPECT_EQ(log[0], bets) << "coins played";
    }
    EXPECT_EQ(quit_with_escape(), 0);
    EXPECT_EQ(errors_reported().size(), 2u);
}

// A read-only Log.txt: every save reports 70 at its open and 52 at its first print. One
// click on a bet gives the reports of the bet's save, and of the win's save if it wins.
TEST_F(GameWindow, ReadOnlyLogOneClickOneBet) {
    const std::string line = " 0  0  0  0  0  0  100  0 ";
    write_log(line);
    make_log_read_only();
    start_game(true);
    ASSERT_TRUE(wait_for_shot(cabinet_shown, 20).valid()) << "no cabinet";
    press(150, 200);
    ASSERT_TRUE(wait_until([&] { return dialog_waiting(); }, 20)) << "no dialog";
    release();
    EXPECT_TRUE(answer_dialogs_until_quiet("y", 3, 40)) << "the game never came to rest";
    std::vector<int> reported = errors_reported();
    EXPECT_TRUE(reported == std::vector<int>({70, 52}) ||
                reported == std::vector<int>({70, 52, 70, 52}))
        << ::testing::PrintToString(reported);
    std::ifstream in(folder_ / "Log.txt", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, line + "\r\n");
}

// The right button quits: the save fails (70, 52), the button is let go while the first
// dialog waits, both are answered by keys, and the game, finding no button held, ends.
TEST_F(GameWindow, ReadOnlyLogRightButtonQuitEnds) {
    write_log(" 0  0  0  0  0  0  100  0 ");
    make_log_read_only();
    start_game(true);
    ASSERT_TRUE(wait_for_shot(cabinet_shown, 20).valid()) << "no cabinet";
    command_output(x("xdotool mousemove --window " + window_ + " 150 100 mousedown 3"));
    ASSERT_TRUE(wait_until([&] { return dialog_waiting(); }, 20)) << "no dialog";
    command_output(x("xdotool mouseup 3"));
    key("y");
    ASSERT_TRUE(wait_until([&] { return errors_reported().size() == 2 && dialog_waiting(); }, 20));
    key("Return");
    EXPECT_EQ(wait_for_exit(game_, 20), 0);
    EXPECT_EQ(errors_reported(), std::vector<int>({70, 52}));
}

}  // namespace
