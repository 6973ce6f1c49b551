// screen_fixture.hpp -- a fresh screen of a chosen size for the drawing, text and image tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/errors.hpp"
#include "platform/image.hpp"

namespace test_support {

class ScreenTest : public ::testing::Test {
   protected:
    void SetUp() override {
        platform::reset_images();
        platform::take_pending_errors();
    }
    void TearDown() override {
        platform::reset_images();
        platform::take_pending_errors();
    }

    // Creates a width × height image and makes it the screen.
    platform::ImageHandle make_screen(int width, int height) {
        platform::ImageHandle screen = platform::create_image(width, height);
        platform::select_screen(screen);
        return screen;
    }

    // The codes of the errors raised since the last call, oldest first.
    static std::vector<int> raised() {
        std::vector<int> codes;
        for (const auto& error : platform::take_pending_errors()) codes.push_back(error.code);
        return codes;
    }

    // The whole screen, row by row.
    static std::vector<std::uint32_t> snapshot() {
        auto size = platform::screen_size();
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) pixels.push_back(platform::screen_pixel(x, y));
        return pixels;
    }
};

}  // namespace test_support
