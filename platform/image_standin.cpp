// image_standin.cpp -- stand-in for the core's images until it is merged (the runtime's
// tests need a screen that can be selected, filled by put_block and copied).
#include <map>
#include <mutex>

#include "backend.hpp"
#include "events.hpp"
#include "image.hpp"

namespace platform {
namespace {

// Holds images in one map from handle to pixels and treats one of them as the screen, which blocks
// are put on and the window copies from. Every access to the map, the screen handle and the
// generation counter happens under the one mutex. Selecting a screen, putting a block on it and
// resetting raise the counter, and a copier compares that counter with its own to learn whether a
// new copy is due.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
std::mutex images_mutex;
std::map<ImageHandle, Image> images;
// Handles count down from -10 (-10, -11, ...), so none equals kNoImage or the 0 that stands for no
// screen.
ImageHandle next_handle = -10;
ImageHandle screen = 0;
std::uint64_t screen_generation = 1;

}  // namespace

ImageHandle create_image(int width, int height, std::source_location where) {
    if (width < 1 || height < 1) {
        raise_error(kIllegalFunctionCall, where);
        return kNoImage;
    }
    std::lock_guard lock(images_mutex);
    ImageHandle handle = next_handle--;
    // Widening width before the multiplication keeps a large image's pixel count from overflowing
    // int. The vector constructor sets each pixel to 0.
    images[handle] = Image{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    return handle;
}

void select_screen(ImageHandle image, std::source_location where) {
    int width = 0, height = 0;
    {
        std::lock_guard lock(images_mutex);
        auto found = images.find(image);
        if (found == images.end()) {
            raise_error(kInvalidHandle, where);
        } else {
            screen = image;
            ++screen_generation;
            width = found->second.width;
            height = found->second.height;
        }
    }
    // Width is still 0 after an invalid handle, so the backend hears only of real selections. The
    // size was copied out under the lock so that this call and the statement boundary run without
    // it.
    if (width > 0) backend().follow_screen_size(width, height);
    statement_boundary();
}

ImageHandle load_image_file(const std::string&) { return kNoImage; }
void draw_image(ImageHandle, int, int, std::source_location) {}
void capture_block(int, int, int, int, CheckedArray<std::int32_t>&, std::int32_t,
                   std::source_location) {}

void put_block(int x, int y, const CheckedArray<std::int32_t>& block, std::int32_t start,
               std::source_location) {
    {
        std::lock_guard lock(images_mutex);
        auto found = images.find(screen);
        if (found != images.end()) {
            Image& image = found->second;
            // The header word goes through an unsigned type so that a height of 0x8000 or more
            // does not turn negative in the shift. For example, 0x00020003 means width 3 and
            // height 2.
            auto size = static_cast<std::uint32_t>(block(start));
            int width = size & 0xFFFF, height = size >> 16;
            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column) {
                    int sx = x + column, sy = y + row;
                    // Clipping is done pixel by pixel, so a block partly off the screen keeps its
                    // layout and only its visible pixels are written.
                    if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
                    // Pixels follow the header row by row: with start 0 and width 3, row 1, column
                    // 2 comes from element 0 + 1 + 3 + 2 = 6.
                    image.pixels[std::size_t(sy) * image.width + sx] =
                        static_cast<std::uint32_t>(block(start + 1 + row * width + column));
                }
            ++screen_generation;
        }
    }
    statement_boundary();
}

ScreenView screen_size() {
    std::lock_guard lock(images_mutex);
    auto found = images.find(screen);
    if (found == images.end()) return {};
    return {found->second.width, found->second.height};
}

std::uint32_t screen_pixel(int x, int y) {
    std::lock_guard lock(images_mutex);
    auto found = images.find(screen);
    if (found == images.end()) return 0;
    const Image& image = found->second;
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
    return image.pixels[std::size_t(y) * image.width + x];
}

ImageHandle current_screen() {
    std::lock_guard lock(images_mutex);
    return screen;
}

int image_width(ImageHandle image) {
    std::lock_guard lock(images_mutex);
    auto found = images.find(image);
    return found == images.end() ? 0 : found->second.width;
}

int image_height(ImageHandle image) {
    std::lock_guard lock(images_mutex);
    auto found = images.find(image);
    return found == images.end() ? 0 : found->second.height;
}

bool copy_screen_if_changed(std::vector<std::uint32_t>& pixels, int& width, int& height,
                            std::uint64_t& generation) {
    std::lock_guard lock(images_mutex);
    auto found = images.find(screen);
    // A caller that starts with generation 0 gets its first copy as soon as a screen exists,
    // because the counter begins at 1 and only rises. On false, the caller's pixels, size and
    // generation stay as they were.
    if (found == images.end() || generation == screen_generation) return false;
    pixels = found->second.pixels;
    width = found->second.width;
    height = found->second.height;
    generation = screen_generation;
    return true;
}

void reset_images() {
    std::lock_guard lock(images_mutex);
    images.clear();
    screen = 0;
    // The counter goes on rising and next_handle is left alone, so neither an old generation nor
    // an old handle can match something made after the reset.
    ++screen_generation;
}

}  // namespace platform
