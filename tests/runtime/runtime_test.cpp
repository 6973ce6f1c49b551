// runtime_test.cpp -- the real runtime in a real window under Xvfb.
//
// Each test starts its own Xvfb on a free display (Xvfb picks it: -displayfd), runs the
// probe program on the real runtime, drives it with xdotool and looks at the window with
// xwininfo, xprop and xwd. Every wait polls for its condition with a timeout.
#include "runtime_fixture.hpp"

namespace {

using namespace runtime_testing;
using namespace std::chrono_literals;

std::vector<long> icon_property(const std::string& display, const std::string& window);

TEST_F(Runtime, WindowFollowsTheScreensWithTitleIconAndCentring) {
    EXPECT_TRUE(size_becomes(640, 400)) << geometry();
    probe_->send("screen 1600 900");
    ASSERT_TRUE(probe_->expect("screen"));
    EXPECT_TRUE(size_becomes(1600, 900)) << geometry();
    show_game_screen();  // 300 × 400, centred
    EXPECT_EQ(tool("xdotool getwindowname " + window_), "Runtime Probe\n");
    EXPECT_TRUE(eventually([&] {
        return tool("xprop -id " + window_ + " _NET_WM_ICON").find("_NET_WM_ICON(CARDINAL)") !=
               std::string::npos;
    }));
    // 256, 32 and 16 pixels square, each as width, height and its pixels.
    std::vector<long> icon = icon_property(server_.display(), window_);
    std::vector<int> sizes;
    for (std::size_t at = 0; at + 1 < icon.size(); at += 2 + std::size_t(icon[at] * icon[at + 1]))
        sizes.push_back(int(icon[at]));
    EXPECT_EQ(sizes, (std::vector<int>{256, 32, 16}));
    EXPECT_EQ(icon.size(), 2u + 65536 + 2 + 1024 + 2 + 256);
}

// The probe's pattern (it draws the same): every channel varies, half the pixels have
// alpha 0 and must show opaque all the same.
std::uint32_t pattern_rgb(int x, int y) {
    return std::uint32_t((x * 7 + y * 3) & 0xFF) << 16 | std::uint32_t((x ^ y) & 0xFF) << 8 |
           std::uint32_t((x * y) & 0xFF);
}

TEST_F(Runtime, PresentedPixelsEqualTheScreen) {
    show_game_screen();
    probe_->send("pattern");
    ASSERT_TRUE(probe_->expect("pattern"));
    int wrong = -1;
    eventually([&] {
        Picture shot = screenshot();
        if (shot.width != 300 || shot.height != 400) return false;
        wrong = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 300; ++x) {
                const unsigned char* p = &shot.rgb[(std::size_t(y) * 300 + x) * 3];
                std::uint32_t shown = std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
                if (shown != pattern_rgb(x, y)) ++wrong;
            }
        return wrong == 0;
    });
    EXPECT_EQ(wrong, 0);
}

TEST_F(Runtime, KeysArriveInTheQueueWithTheirCodes) {
    show_game_screen();
    tool("xdotool mousemove --window " + window_ + " 150 200");
    struct Batch {
        const char* keys;
        const char* queued;
    } batches[] = {
        {"a Escape Return BackSpace Tab F1 F10 F11 F12",
         "keys 61 1b 0d 08 09 00-3b 00-44 00-85 00-86"},
        {"Home Up Prior Left Right End Down Next Insert Delete",
         "keys 00-47 00-48 00-49 00-4b 00-4d 00-4f 00-50 00-51 00-52 00-53"},
    };
    for (const Batch& batch : batches) {
        tool(std::string("xdotool key ") + batch.keys);
        std::string all = "keys";
        eventually([&] {
            probe_->send("keys");
            auto answer = probe_->expect("keys", 5s).value_or("keys");
            all += answer.substr(4);
            return all == batch.queued;
        });
        EXPECT_EQ(all, batch.queued);
    }
}

TEST_F(Runtime, ClicksAndMovesReachTheMouseState) {
    show_game_screen();
    std::string w = window_;
    tool("xdotool mousemove --window " + w + " 10 20");
    EXPECT_EQ(ask_until("mouse", "mouse 0 10 20"), "mouse 0 10 20");
    tool("xdotool mousedown 1");
    EXPECT_EQ(ask_until("mouse", "mouse 1 10 20"), "mouse 1 10 20");
    tool("xdotool mousemove 5 5");  // dragged out above and left: clamped to the corner
    EXPECT_EQ(ask_until("mouse", "mouse 1 0 0"), "mouse 1 0 0");
    tool("xdotool mousemove 1900 1070");  // and out below and right
    EXPECT_EQ(ask_until("mouse", "mouse 1 299 399"), "mouse 1 299 399");
    tool("xdotool mouseup 1");
    EXPECT_EQ(ask_until("mouse", "mouse 0 299 399"), "mouse 0 299 399");
    tool("xdotool mousemove --window " + w + " 100 200 mousedown 3");
    EXPECT_EQ(ask_until("mouse", "mouse 2 100 200"), "mouse 2 100 200");
    tool("xdotool mousedown 2 mousedown 1");  // the middle button never shows
    EXPECT_EQ(ask_until("mouse", "mouse 3 100 200"), "mouse 3 100 200");
    tool("xdotool mouseup 1 mouseup 2 mouseup 3");
    EXPECT_EQ(ask_until("mouse", "mouse 0 100 200"), "mouse 0 100 200");
}

TEST_F(Runtime, TimerHandlerRunsOnTheProgramThread) {
    probe_->send("timer");
    EXPECT_TRUE(probe_->expect("tick"));
    EXPECT_TRUE(probe_->expect("tick"));
}

TEST_F(Runtime, ErrorDialogIsAnsweredByKeys) {
    show_game_screen();
    tool("xdotool mousemove --window " + window_ + " 150 390");
    struct Case {
        const char* key;
        bool goes_on;
    } cases[] = {{"y", true}, {"Return", true}, {"n", false}};
    // Each error is reported once on stderr too, before the dialog waits for its answer.
    auto reports = [&] {
        std::string text = probe_->error_text();
        std::size_t n = 0;
        for (auto at = text.find("Continue? "); at != std::string::npos;
             at = text.find("Continue? ", at + 1))
            ++n;
        return n;
    };
    std::size_t raised = 0;
    for (const Case& c : cases) {
        probe_->send("error");
        ++raised;
        ASSERT_TRUE(eventually([&] { return reports() == raised; })) << probe_->error_text();
        EXPECT_NE(probe_->error_text().find("Unhandled Error #258: Invalid handle (in "
                                            "run_command, line "),
                  std::string::npos);
        // The dialog is up once the picture changes from the plain black screen.
        ASSERT_TRUE(eventually([&] {
            Picture shot = screenshot();
            return shot.width == 300 &&
                   std::any_of(shot.rgb.begin(), shot.rgb.end(), [](auto v) { return v != 0; });
        }));
        tool(std::string("xdotool key ") + c.key);
        if (c.goes_on) {
            EXPECT_TRUE(probe_->expect("continued")) << c.key;
        } else {
            EXPECT_EQ(probe_->wait_exit(), 0);
            EXPECT_NE(probe_->error_text().find("Continue? No"), std::string::npos);
        }
        EXPECT_EQ(reports(), raised);
        // Wait for the dialog to be gone before the next case.
        if (c.goes_on) {
            ASSERT_TRUE(eventually([&] {
                Picture shot = screenshot();
                return shot.width == 300 &&
                       std::all_of(shot.rgb.begin(), shot.rgb.end(), [](auto v) { return v == 0; });
            }));
        }
    }
}

TEST_F(Runtime, ErrorDialogIsAnsweredByClicks) {
    show_game_screen();
    for (bool yes : {true, false}) {
        probe_->send("error");
        std::vector<std::pair<int, int>> buttons;
        ASSERT_TRUE(eventually([&] {
            return (buttons = dialog_buttons(screenshot())).size() == 2;
        })) << buttons.size();
        auto [x, y] = buttons[yes ? 0 : 1];
        tool("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
             std::to_string(y) + " click 1");
        if (yes) {
            EXPECT_TRUE(probe_->expect("continued"));
            ASSERT_TRUE(eventually([&] { return dialog_buttons(screenshot()).empty(); }));
        } else {
            EXPECT_EQ(probe_->wait_exit(), 0);
            EXPECT_NE(probe_->error_text().find("Continue? No"), std::string::npos);
        }
    }
}

void send_delete_window(const std::string& display, const std::string& window) {
    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    Window id = std::stoul(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, id, False, NoEventMask, &event);
    XCloseDisplay(x);
}

std::vector<long> icon_property(const std::string& display, const std::string& window) {
    std::vector<long> values;
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, std::stoul(window), XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 20,
                           False, AnyPropertyType, &type, &format, &count, &left,
                           &data) == Success &&
        data != nullptr) {
        auto* longs = reinterpret_cast<long*>(data);  // format 32 comes as longs
        values.assign(longs, longs + count);
        XFree(data);
    }
    XCloseDisplay(x);
    return values;
}

TEST_F(Runtime, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
    send_delete_window(server_.display(), window_);
    EXPECT_EQ(probe_->wait_exit(), 0);
}

TEST_F(Runtime, ClosingWhileTheDialogIsOpenEndsTheProgram) {
    probe_->send("error");
    ASSERT_TRUE(
        eventually([&] { return probe_->error_text().find("Continue? ") != std::string::npos; }));
    send_delete_window(server_.display(), window_);
    EXPECT_EQ(probe_->wait_exit(), 0);
}

TEST_F(Runtime, TermSignalEndsTheProgramWithExitCodeZero) {
    kill(probe_->pid(), SIGTERM);
    EXPECT_EQ(probe_->wait_exit(), 0);
}

TEST_F(Runtime, ClosingDuringAToneWaitEndsAtOnce) {
    start_tone_wait();
    send_delete_window(server_.display(), window_);
    expect_tone_wait_cut();
}

TEST_F(Runtime, InterruptDuringAToneWaitEndsAtOnce) {
    start_tone_wait();
    kill(probe_->pid(), SIGINT);
    expect_tone_wait_cut();
}

TEST_F(Runtime, CriticalErrorShowsItsMessageAndEndsWithExitCodeOne) {
    tool("xdotool mousemove --window " + window_ + " 10 10");
    probe_->send("critical");
    ASSERT_TRUE(eventually([&] {
        return probe_->error_text().find("Critical Error #1: Out of memory") != std::string::npos;
    }));
    eventually([&] {
        tool("xdotool key Return");
        return !probe_->running();
    });
    EXPECT_EQ(probe_->wait_exit(), 1);
}

TEST_F(Runtime, PauseKeyHoldsTheProgramUntilPressedAgain) {
    tool("xdotool mousemove --window " + window_ + " 10 10");
    // A tap, down and up at once: Pause is read from key events, so no press is too short.
    // The pause then comes through the main thread; the wait before asking leaves room for
    // a main thread that a loaded machine lets run only now and then.
    const std::string press_pause = "xdotool key --delay 0 Pause";
    tool(press_pause);
    std::this_thread::sleep_for(500ms);
    probe_->send("mouse");
    EXPECT_FALSE(probe_->expect("mouse", 500ms));  // held: no answer
    tool(press_pause);
    EXPECT_TRUE(probe_->expect("mouse"));

    // Paused while the dialog waits: the answer goes through, then the program holds, and
    // so does the tick that came due while the dialog was open.
    probe_->send("timer");
    ASSERT_TRUE(probe_->expect("tick"));
    probe_->send("error");
    ASSERT_TRUE(
        eventually([&] { return probe_->error_text().find("Continue? ") != std::string::npos; }));
    probe_->drop_output();  // the ticks before the dialog
    tool(press_pause);
    tool("xdotool key y");
    ASSERT_TRUE(eventually(
        [&] { return probe_->error_text().find("Continue? Yes") != std::string::npos; }));
    EXPECT_FALSE(probe_->expect("", 500ms));  // held: no tick, no further step
    tool(press_pause);
    EXPECT_TRUE(probe_->expect("continued"));
}

TEST(RuntimeWithoutDisplay, EndsWithExitCodeOneAndSaysWhy) {
    Child probe({PROBE_PATH}, probe_environment(":32767"));
    EXPECT_EQ(probe.wait_exit(), 1);
    EXPECT_NE(probe.error_text().find("cannot open the display"), std::string::npos);
}

}  // namespace
