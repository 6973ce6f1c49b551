// idle_test.cpp -- an idle window costs nothing: no frame is presented while the screen's
// pixels stay the same, a change is shown in one frame, and the Pause key is read from key
// events (a held key toggles once; Ctrl+Break ends the program).
#include "runtime_fixture.hpp"

namespace {

using namespace runtime_testing;

class Idle : public Runtime {
   protected:
    long presents() {
        probe_->send("presents");
        auto answer = probe_->expect("presents ");
        return answer ? std::stol(answer->substr(9)) : -1;
    }

    // The count once it has stayed the same for a second.
    long settled_presents() {
        long count = -1;
        EXPECT_TRUE(eventually([&] {
            long before = presents();
            std::this_thread::sleep_for(1s);
            count = presents();
            return count == before;
        })) << "frames go on being presented on a screen that does not change";
        return count;
    }

    bool shows(std::uint32_t rgb) {
        return eventually([&] {
            Picture shot = screenshot();
            if (shot.width != 300 || shot.height != 400) return false;
            const unsigned char* p = &shot.rgb[(10 * 300 + 10) * 3];
            return (std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]) == rgb;
        });
    }

    bool answers_mouse(std::chrono::milliseconds within) {
        probe_->send("mouse");
        return probe_->expect("mouse", within).has_value();
    }

    void point_into_window() { tool("xdotool mousemove --window " + window_ + " 10 10"); }
};

TEST_F(Idle, UnchangedPixelsPresentNothingAndAChangeShowsInOneFrame) {
    show_game_screen();
    probe_->send("box 255 0 0");
    ASSERT_TRUE(probe_->expect("box"));
    ASSERT_TRUE(shows(0xFF0000));
    long idle = settled_presents();

    // Drawing the same pixels again is no change.
    for (int i = 0; i < 10; ++i) {
        probe_->send("box 255 0 0");
        ASSERT_TRUE(probe_->expect("box"));
    }
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(presents(), idle);

    probe_->send("box 0 0 255");
    ASSERT_TRUE(probe_->expect("box"));
    EXPECT_TRUE(shows(0x0000FF));
    EXPECT_EQ(presents(), idle + 1);
}

// Held past the auto-repeat delay, Pause still toggles once: its repeats are no presses.
// The two holds differ by about one repeat (25 a second), so repeats taken for presses
// would leave the program held after both, or free after the first.
TEST_F(Idle, HeldPauseKeyTogglesOnce) {
    point_into_window();
    tool("xdotool keydown Pause sleep 1.5 keyup Pause");
    EXPECT_FALSE(answers_mouse(500ms));  // held
    tool("xdotool keydown Pause sleep 1.54 keyup Pause");
    EXPECT_TRUE(answers_mouse(kTimeout));
}

TEST_F(Idle, CtrlBreakEndsTheProgramAtItsNextPoll) {
    point_into_window();
    start_tone_wait();
    tool("xdotool keydown ctrl key --delay 0 Pause keyup ctrl");
    expect_tone_wait_cut();
}

TEST_F(Idle, CtrlBreakWhileTheDialogIsOpenEndsTheProgram) {
    point_into_window();
    probe_->send("error");
    ASSERT_TRUE(
        eventually([&] { return probe_->error_text().find("Continue? ") != std::string::npos; }));
    tool("xdotool keydown ctrl key --delay 0 Pause keyup ctrl");
    EXPECT_EQ(probe_->wait_exit(), 0);
}

}  // namespace
