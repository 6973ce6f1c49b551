// window_faults_test.cpp -- the window with the error dialog open, full screen on a bare X
// server (no window manager: the tests' Xvfb runs none) and the names the window gives the
// desktop.
#include "runtime_fixture.hpp"

namespace {

using namespace runtime_testing;
using namespace std::chrono_literals;

class WindowFaults : public Runtime {
   protected:
    // Raises an error and waits until its dialog shows; the centres of its two buttons.
    std::vector<std::pair<int, int>> open_dialog() {
        probe_->send("error");
        std::vector<std::pair<int, int>> buttons;
        eventually([&] { return (buttons = dialog_buttons(screenshot())).size() == 2; });
        EXPECT_EQ(buttons.size(), 2u) << "no dialog";
        return buttons;
    }

    // Whether the dialog is still waiting: no answer on stderr and the program not on.
    bool dialog_still_open() {
        return !probe_->expect("continued", 1s) &&
               probe_->error_text().find("Continue? Yes") == std::string::npos;
    }

    std::string at(int x, int y) { return " " + std::to_string(x) + " " + std::to_string(y); }

    Geometry centred_ = {(1920 - 300) / 2, (1080 - 400) / 2, 300, 400};
};

// What the mouse buttons do while the dialog is open, and what the game reads once it has
// been answered. The pointer stands below the dialog's box unless a case clicks the dialog.
TEST_F(WindowFaults, MouseStateFollowsTheButtonsWhileTheDialogIsOpen) {
    show_game_screen();
    struct Case {
        const char* name;
        const char* before;  // xdotool mouse actions before the error
        int buttons_before;
        const char* during;  // and while its dialog is open
        bool click_yes;      // a left press on the dialog's "Yes" answers it
        int buttons_after;
    } cases[] = {
        {"left held, released in the dialog", "mousedown 1", 1, "mouseup 1", false, 0},
        {"right held, released in the dialog", "mousedown 3", 2, "mouseup 3", false, 0},
        {"right pressed in the dialog", "", 0, "mousedown 3", false, 2},
        {"left pressed in the dialog off its buttons", "", 0, "mousedown 1", false, 1},
        {"left held, right pressed in the dialog", "mousedown 1", 1, "mousedown 3", false, 3},
        {"left pressed on Yes", "", 0, "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool("xdotool mousemove --window " + window_ + " 150 390 " + c.before);
        std::string held = "mouse " + std::to_string(c.buttons_before) + at(150, 390);
        ASSERT_EQ(ask_until("mouse", held), held);
        auto buttons = open_dialog();
        ASSERT_EQ(buttons.size(), 2u);
        std::string pointer = at(150, 390);
        if (c.during[0] != '\0') tool(std::string("xdotool ") + c.during);
        if (c.click_yes) {
            auto [x, y] = buttons[0];
            tool("xdotool mousemove --window " + window_ + at(x, y) + " mousedown 1");
            pointer = at(x, y);
        } else {
            tool("xdotool key y");
        }
        ASSERT_TRUE(probe_->expect("continued"));
        std::string after = "mouse " + std::to_string(c.buttons_after) + pointer;
        EXPECT_EQ(ask_until("mouse", after), after);
        tool("xdotool mouseup 1 mouseup 3");
        ASSERT_EQ(ask_until("mouse", "mouse 0" + pointer), "mouse 0" + pointer);
        ASSERT_TRUE(eventually([&] { return dialog_buttons(screenshot()).empty(); }));
    }
}

TEST_F(WindowFaults, AltEnterWhileTheDialogIsOpenTogglesFullScreenAndLeavesItOpen) {
    show_game_screen();
    tool("xdotool mousemove --window " + window_ + " 150 390");
    ASSERT_EQ(open_dialog().size(), 2u);
    tool("xdotool key alt+Return");
    EXPECT_TRUE(eventually([&] { return geometry() == Geometry{0, 0, 1920, 1080}; })) << geometry();
    EXPECT_TRUE(dialog_still_open());
    tool("xdotool key alt+Return");
    EXPECT_TRUE(eventually([&] { return geometry() == centred_; })) << geometry();
    EXPECT_TRUE(dialog_still_open());
    tool("xdotool key Return");
    EXPECT_TRUE(probe_->expect("continued"));
}

// Without a window manager the window is placed over the screen by hand, and put back where
// it stood: centred by the game, or moved anywhere else on the screen.
TEST_F(WindowFaults, FullScreenWithoutAWindowManagerCoversTheScreenAndComesBack) {
    show_game_screen();
    struct Case {
        const char* name;
        Geometry before;
    } cases[] = {{"centred", centred_}, {"moved", {100, 50, 300, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tool("xdotool windowmove " + window_ + at(c.before.x, c.before.y));
        ASSERT_TRUE(eventually([&] { return geometry() == c.before; })) << geometry();
        // Keys go to the window under the pointer (no manager gives the focus).
        tool("xdotool mousemove --window " + window_ + " 150 200 key alt+Return");
        EXPECT_TRUE(eventually([&] {
            return geometry() == Geometry{0, 0, 1920, 1080};
        })) << geometry();
        // The game screen fills the height, its proportions kept: the pointer at the
        // middle of the screen reads the middle of the game screen.
        tool("xdotool mousemove 960 540");
        EXPECT_EQ(ask_until("mouse", "mouse 0 150 200"), "mouse 0 150 200");
        tool("xdotool key alt+Return");
        EXPECT_TRUE(eventually([&] { return geometry() == c.before; })) << geometry();
    }
}

TEST_F(WindowFaults, WindowHasItsClassAndItsIconNameFollowsTheTitle) {
    auto property = [&](const char* name) { return tool("xprop -id " + window_ + " " + name); };
    EXPECT_EQ(property("WM_CLASS"), "WM_CLASS(STRING) = \"runtime-probe\", \"RuntimeProbe\"\n");
    EXPECT_EQ(property("WM_ICON_NAME"), "WM_ICON_NAME(STRING) = \"Runtime Probe\"\n");
    probe_->send("title Another Name");
    ASSERT_TRUE(probe_->expect("titled"));
    EXPECT_TRUE(
        eventually([&] { return property("WM_NAME") == "WM_NAME(STRING) = \"Another Name\"\n"; }));
    EXPECT_TRUE(eventually(
        [&] { return property("WM_ICON_NAME") == "WM_ICON_NAME(STRING) = \"Another Name\"\n"; }));
    EXPECT_EQ(property("WM_CLASS"), "WM_CLASS(STRING) = \"runtime-probe\", \"RuntimeProbe\"\n");
}

}  // namespace
