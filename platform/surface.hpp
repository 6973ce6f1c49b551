// surface.hpp -- the pixels behind an image handle, and locked access to the screen.
//
// Internal to platform/. The image module owns every surface; drawing, text and block
// operations reach the screen only through a ScreenAccess, which holds the one screen mutex
// for the whole operation and moves the change generation on when the operation changed
// pixels, so the frame composer on another thread copies whole steps and notices changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "events.hpp"

namespace platform::detail {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // row by row, 0xAARRGGBB
    std::uint32_t foreground = 0xFFFFFFFF;
    std::uint32_t background = 0xFF000000;
    int cursor_row = 1;  // text cursor, counted from 1
    int cursor_column = 1;

    bool contains(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height);
    }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
};

// The one clipping pixel writer: a point off the surface is skipped.
inline void plot(Surface& surface, int x, int y, std::uint32_t colour) {
    if (surface.contains(x, y)) surface.row(y)[x] = colour;
}

// Holds the screen mutex from construction to destruction. surface() is nullptr while no
// image is the screen. Call changed() after writing pixels.
class ScreenAccess {
   public:
    ScreenAccess();
    ~ScreenAccess();
    ScreenAccess(const ScreenAccess&) = delete;
    ScreenAccess& operator=(const ScreenAccess&) = delete;

    Surface* surface() const { return surface_; }
    void changed() { changed_ = true; }

   private:
    std::unique_lock<std::mutex> lock_;
    Surface* surface_ = nullptr;
    bool changed_ = false;
};

// Runs one drawing step on the screen under its lock (nothing while there is no screen),
// then the statement boundary that every game-facing operation ends with.
template <class Step>
void draw_on_screen(Step&& step) {
    {
        ScreenAccess access;
        if (Surface* screen = access.surface()) {
            step(*screen);
            access.changed();
        }
    }
    statement_boundary();
}

}  // namespace platform::detail
