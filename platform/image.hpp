// image.hpp -- images, the screen and screen blocks.
//
// Images are 32-bit surfaces of 0xAARRGGBB pixels named by negative handles (-1 is the
// failure of loading). One image is the screen: the surface that drawing, printing,
// clearing and block capture work on, and that the window shows (opaque: alpha is not
// applied when it is shown).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

#include "checked_array.hpp"

namespace platform {

using ImageHandle = std::int32_t;
constexpr ImageHandle kNoImage = -1;

// A new 32-bit image: every pixel 0, foreground 0xFFFFFFFF, background 0xFF000000, text
// cursor at row 1, column 1. Sizes below 1 raise error 5 and give kNoImage.
ImageHandle create_image(int width, int height,
                         std::source_location where = std::source_location::current());

// Makes an image the screen; it is not cleared. An invalid handle raises error 258.
void select_screen(ImageHandle image, std::source_location where = std::source_location::current());

// Decodes a picture file (PNG and what stb_image reads) into a new 32-bit image with alpha.
// kNoImage for a missing, empty or undecodable file; no error is raised.
ImageHandle load_image_file(const std::string& file_name);

// Draws a whole image unscaled with its top-left corner at (x, y) on the screen, mixed by
// its alpha: opaque pixels replace, fully transparent ones leave the screen, others blend:
// each colour channel becomes (s·a + d·(255 − a) + 127) / 255 and the alpha
// a + (d_a·(255 − a) + 127) / 255 (the source laid over the screen's coverage).
// Clipped to the screen. An invalid handle raises error 258 and draws nothing.
void draw_image(ImageHandle image, int x, int y,
                std::source_location where = std::source_location::current());

// Copies the screen rectangle with corners (x1, y1) and (x2, y2), both inclusive, into
// `block` from element `start` on: element start holds the width (low 16 bits) and the
// height (high 16 bits), then the pixels row by row exactly as the screen holds them.
// A rectangle that leaves the screen raises error 5; a block that does not fit the array
// raises error 9 (the copy then stops).
void capture_block(int x1, int y1, int x2, int y2, CheckedArray<std::int32_t>& block,
                   std::int32_t start,
                   std::source_location where = std::source_location::current());

// Puts a captured block back with its top-left corner at (x, y) by plain copy (alpha
// included, no blending). A start outside the array raises error 9 and the block at the
// array's first element is used; a block of width or height 0 draws nothing.
void put_block(int x, int y, const CheckedArray<std::int32_t>& block, std::int32_t start,
               std::source_location where = std::source_location::current());

// Reading back, for the game's tests and the presentation: the screen's size and pixels.
struct ScreenView {
    int width = 0;
    int height = 0;
};
ScreenView screen_size();
std::uint32_t screen_pixel(int x, int y);  // 0 outside the screen
ImageHandle current_screen();              // 0 while no image is the screen
int image_width(ImageHandle image);        // 0 for an invalid handle
int image_height(ImageHandle image);

// Copies the current screen into `pixels` (width × height, row by row) when the screen has
// been changed since the copy that returned `generation`, or when another image has been
// selected since. Returns true when it copied; `differed`, when given, tells whether the
// copy changed `pixels`, `width` or `height` (drawing steps other than pictures and blocks
// count as changes whatever they drew). Any thread: the screen is guarded by a mutex that
// every drawing operation holds, so the copy never tears a pixel.
bool copy_screen_if_changed(std::vector<std::uint32_t>& pixels, int& width, int& height,
                            std::uint64_t& generation, bool* differed = nullptr);

// Waits until the screen has changed since the copy that returned `generation` (or another
// image was selected), until wake_screen_waiters is called, or for the timeout. True when
// there is a change to copy. Any thread.
bool wait_for_screen_change(std::uint64_t generation, double timeout_seconds);
void wake_screen_waiters();

// Frees every image (the end of the program, and between tests).
void reset_images();

}  // namespace platform
