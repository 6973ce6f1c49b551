// The key queue and the mouse state with its window-to-screen mapping.
#include "platform/input.hpp"

#include <gtest/gtest.h>

#include "platform/image.hpp"

namespace {

using namespace platform;

// Plays the part of the window: the tests send key and mouse events into the input module and
// check what its reading calls return. Keys wait in a bounded queue, while the mouse has one
// current state whose window position is mapped through the view geometry to a screen pixel. Both
// outlive a test, so the fixture resets them before and after each one.
class Input : public ::testing::Test {
   protected:
    void SetUp() override { reset_input(); }
    void TearDown() override {
        reset_input();
        // One test creates an image and selects it as the screen; without this it would stay
        // behind for later tests.
        reset_images();
    }
    static std::vector<int> reading() {
        MouseReading r = read_mouse_state();
        return {r.buttons, r.x, r.y};
    }
};

TEST_F(Input, KeyQueueHoldsFifteenAndLosesTheSixteenth) {
    EXPECT_EQ(read_key_string(), "");
    // Pushes 'a' to 'p' into an empty queue. The sixteenth, 'p', is dropped and the oldest are
    // kept, so 'a' to 'o' come back in order.
    for (int i = 0; i < 16; ++i) push_key(std::string(1, static_cast<char>('a' + i)));
    push_key(std::string("\0H", 2));  // also lost
    for (int i = 0; i < 15; ++i) EXPECT_EQ(read_key_string(), std::string(1, 'a' + i));
    EXPECT_EQ(read_key_string(), "");
    push_key(std::string("\0H", 2));
    EXPECT_EQ(read_key_string(), std::string("\0H", 2));
}

TEST_F(Input, ButtonsAreTheHeldSetAndOnlyTheNewestStateIsSeen) {
    set_view_geometry(300, 400, 0, 0, 300, 400);
    EXPECT_EQ(reading(), (std::vector<int>{0, 0, 0}));  // before any event
    mouse_button_event(kLeftButton, true, 10, 20);
    mouse_button_event(kRightButton, true, 11, 21);
    // Left counts 1 and right 2, so both held give 3; the position is that of the later event.
    EXPECT_EQ(reading(), (std::vector<int>{3, 11, 21}));
    EXPECT_EQ(reading(), (std::vector<int>{3, 11, 21}));  // held: seen again
    mouse_button_event(kLeftButton, false, 12, 22);
    mouse_move_event(13, 23);
    EXPECT_EQ(reading(), (std::vector<int>{2, 13, 23}));
    mouse_button_event(kRightButton, false, 13, 23);
    mouse_button_event(kLeftButton, true, 14, 24);  // a whole click between two readings
    mouse_button_event(kLeftButton, false, 14, 24);
    EXPECT_EQ(reading(), (std::vector<int>{0, 14, 24}));
    for (int other : {0, 3, 4, 5, 8}) mouse_button_event(other, true, 99, 99);  // middle, wheel
    EXPECT_EQ(reading(), (std::vector<int>{0, 14, 24}));
}

// s = round_half_even((p - o + 0.5) / k - 0.5), clamped to the screen.
TEST_F(Input, WindowPositionsMapToScreenPixels) {
    struct Case {
        const char* view;
        int picture_x, picture_y, picture_w, picture_h;
        int window_x, window_y, x, y;
    };
    // For 1600 x 900, k is 1600 / 300 across and 900 / 400 down: 800 gives 149.59, hence 150, and
    // 450 gives 199.72, hence 200.
    for (const Case& c : {
             Case{"own size", 0, 0, 300, 400, 150, 399, 150, 399},
             Case{"dragged out", 0, 0, 300, 400, -40, 900, 0, 399},
             Case{"dragged out far side", 0, 0, 300, 400, 300, -1, 299, 0},
             Case{"stretched 1600 x 900", 0, 0, 1600, 900, 800, 450, 150, 200},
             Case{"stretched, last pixels", 0, 0, 1600, 900, 1599, 899, 299, 399},
             Case{"kept proportions", 462, 0, 675, 900, 462, 2, 0, 1},
             Case{"kept proportions, left bar", 462, 0, 675, 900, 100, 0, 0, 0},
             Case{"halves go to even", 0, 0, 150, 200, 1, 2, 2, 4},       // 2.5 -> 2, 4.5 -> 4
             Case{"halves go to even, odd", 0, 0, 150, 200, 0, 3, 0, 6},  // 0.5, 6.5
         }) {
        set_view_geometry(300, 400, c.picture_x, c.picture_y, c.picture_w, c.picture_h);
        mouse_move_event(c.window_x, c.window_y);
        EXPECT_EQ(reading(), (std::vector<int>{0, c.x, c.y})) << c.view;
    }
}

TEST_F(Input, WithoutAViewTheCurrentScreenIsShownAtItsOwnSize) {
    // No geometry is set here, so window and screen pixels match one to one; 500 is still clamped
    // to 399.
    select_screen(create_image(300, 400));
    mouse_move_event(120, 500);
    EXPECT_EQ(reading(), (std::vector<int>{0, 120, 399}));
}

}  // namespace
