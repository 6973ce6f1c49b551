// image.cpp -- image handles, the screen, picture loading, alpha drawing and screen blocks.
//
// Every image lives in one store guarded by one mutex; the current screen is one of them.
// Drawing operations (here, in draw.cpp and in text.cpp) hold that mutex for their whole
// step, and so does the frame composer's copy, which therefore never sees a step half done
// at the pixel level and can tell from the change generation whether anything moved. The
// generation moves on only when pixels really differ (the game redraws its unlit buttons at
// every pass), so an idle screen composes, uploads and presents nothing.
#include "image.hpp"

#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <new>

#include "backend.hpp"
#include "errors.hpp"
#include "events.hpp"
#include "surface.hpp"

namespace platform {
namespace {

using detail::Surface;

struct ImageStore {
    std::mutex mutex;
    std::condition_variable changed;  // the generation moved on, or waiters were woken
    std::uint64_t wakes = 0;
    std::vector<std::unique_ptr<Surface>> images;  // handle -2 is images[0], -3 images[1], ...
    Surface* screen = nullptr;
    ImageHandle screen_handle = 0;
    std::uint64_t generation = 1;  // moves on with every change of the screen
};

ImageStore& store() {
    static ImageStore instance;
    return instance;
}

// The surface of a handle, or nullptr. The store's mutex must be held.
Surface* find_image(ImageHandle handle) {
    auto& images = store().images;
    if (handle > -2) return nullptr;
    auto index = static_cast<std::size_t>(-static_cast<std::int64_t>(handle) - 2);
    return index < images.size() ? images[index].get() : nullptr;
}

// Adds a surface to the store and gives its handle. The store's mutex must be held.
ImageHandle add_image(std::unique_ptr<Surface> surface) {
    auto& images = store().images;
    images.push_back(std::move(surface));
    return -static_cast<ImageHandle>(images.size()) - 1;
}

std::unique_ptr<Surface> new_surface(int width, int height) {
    auto surface = std::make_unique<Surface>();
    surface->width = width;
    surface->height = height;
    try {
        surface->pixels = detail::PixelStore(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc&) {
        critical_error(1, "Out of memory");
    }
    return surface;
}

// stb_image gives R, G, B, A bytes; the platform holds 0xAARRGGBB.
std::uint32_t pack_rgba_bytes(const unsigned char* rgba) {
    return static_cast<std::uint32_t>(rgba[3]) << 24 | static_cast<std::uint32_t>(rgba[0]) << 16 |
           static_cast<std::uint32_t>(rgba[1]) << 8 | rgba[2];
}

// One colour channel of a partly transparent source pixel over the screen, rounded.
std::uint32_t mix_channel(std::uint32_t source, std::uint32_t screen, std::uint32_t alpha) {
    return (source * alpha + screen * (255 - alpha) + 127) / 255;
}

// The alpha mix: an opaque source replaces, a fully transparent one leaves the screen, any
// other mixes each colour channel as s·a + d·(1 − a); the alpha becomes a + d_a·(1 − a), the
// coverage of a source laid over the screen.
std::uint32_t mix_pixel(std::uint32_t source, std::uint32_t screen) {
    std::uint32_t alpha = source >> 24;
    if (alpha == 255) return source;
    if (alpha == 0) return screen;
    std::uint32_t out_alpha = alpha + ((screen >> 24) * (255 - alpha) + 127) / 255;
    std::uint32_t result = out_alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::uint32_t s = (source >> shift) & 0xFF;
        std::uint32_t d = (screen >> shift) & 0xFF;
        result |= mix_channel(s, d, alpha) << shift;
    }
    return result;
}

// The part of a w × h rectangle placed at (x, y) that lies on the surface, in the
// rectangle's own coordinates: columns [first_x, end_x), rows [first_y, end_y).
struct Clip {
    int first_x, end_x, first_y, end_y;
    bool empty() const { return first_x >= end_x || first_y >= end_y; }
};
Clip clip_to(const Surface& surface, int x, int y, int w, int h) {
    auto span = [](long long at, long long size, long long limit, int& first, int& end) {
        first = static_cast<int>(std::clamp(-at, 0LL, size));
        end = static_cast<int>(std::clamp(limit - at, 0LL, size));
    };
    Clip clip;
    span(x, w, surface.width, clip.first_x, clip.end_x);
    span(y, h, surface.height, clip.first_y, clip.end_y);
    return clip;
}

// True when any pixel of the screen changed.
bool mix_image_onto(Surface& screen, const Surface& picture, int x, int y) {
    Clip clip = clip_to(screen, x, y, picture.width, picture.height);
    if (clip.empty()) return false;
    bool changed = false;
    for (int row = clip.first_y; row < clip.end_y; ++row) {
        const std::uint32_t* from = picture.row(row);
        std::uint32_t* to = screen.row(y + row) + x;
        for (int column = clip.first_x; column < clip.end_x; ++column) {
            std::uint32_t mixed = mix_pixel(from[column], to[column]);
            changed |= mixed != to[column];
            to[column] = mixed;
        }
    }
    return changed;
}

// Fills `to` with a copy of `from`; true when that changed it. A buffer of another size is
// replaced, not reused, so a frame of the large set-up screen does not keep its size once
// the game screen is shown.
bool copy_pixels(std::vector<std::uint32_t>& to, const detail::PixelStore& from) {
    if (to.size() != from.size()) {
        to = std::vector<std::uint32_t>(from.begin(), from.end());
        return true;
    }
    if (std::equal(from.begin(), from.end(), to.begin())) return false;
    std::copy(from.begin(), from.end(), to.begin());
    return true;
}

}  // namespace

namespace detail {

ScreenAccess::ScreenAccess() : lock_(store().mutex), surface_(store().screen) {}

ScreenAccess::~ScreenAccess() {
    if (changed_) {
        ++store().generation;
        store().changed.notify_all();
    }
}

}  // namespace detail

ImageHandle create_image(int width, int height, std::source_location where) {
    ImageHandle handle = kNoImage;
    if (width < 1 || height < 1) {
        raise_error(kIllegalFunctionCall, where);
    } else {
        auto surface = new_surface(width, height);
        std::lock_guard lock(store().mutex);
        handle = add_image(std::move(surface));
    }
    statement_boundary();
    return handle;
}

void select_screen(ImageHandle image, std::source_location where) {
    int width = 0, height = 0;
    bool found = false;
    {
        std::lock_guard lock(store().mutex);
        if (Surface* surface = find_image(image)) {
            auto& s = store();
            s.screen = surface;
            s.screen_handle = image;
            ++s.generation;
            s.changed.notify_all();
            width = surface->width;
            height = surface->height;
            found = true;
        }
    }
    if (found) {
        backend().follow_screen_size(width, height);
    } else {
        raise_error(kInvalidHandle, where);
    }
    statement_boundary();
}

ImageHandle load_image_file(const std::string& file_name) {
    ImageHandle handle = kNoImage;
    int width = 0, height = 0, channels = 0;
    unsigned char* rgba = stbi_load(file_name.c_str(), &width, &height, &channels, 4);
    if (rgba != nullptr && width > 0 && height > 0) {
        auto surface = new_surface(width, height);
        const std::size_t count = surface->pixels.size();
        for (std::size_t i = 0; i < count; ++i) surface->pixels[i] = pack_rgba_bytes(rgba + 4 * i);
        std::lock_guard lock(store().mutex);
        handle = add_image(std::move(surface));
    }
    stbi_image_free(rgba);
    statement_boundary();
    return handle;
}

void draw_image(ImageHandle image, int x, int y, std::source_location where) {
    bool found = false;
    {
        detail::ScreenAccess access;
        const Surface* picture = find_image(image);
        Surface* screen = access.surface();
        found = picture != nullptr;
        if (found && screen != nullptr) {
            bool changed;
            if (picture == screen) {  // drawing the screen onto itself reads the pixels before
                Surface copy = *picture;
                changed = mix_image_onto(*screen, copy, x, y);
            } else {
                changed = mix_image_onto(*screen, *picture, x, y);
            }
            if (changed) access.changed();
        }
    }
    if (!found) raise_error(kInvalidHandle, where);
    statement_boundary();
}

namespace {

// Copies a rectangle of the screen into the block; false when the block ran out of room.
bool copy_rectangle_out(const Surface& screen, int x1, int y1, int width, int height,
                        CheckedArray<std::int32_t>& block, std::int32_t start) {
    if (!block.contains(start)) return false;
    std::int64_t room = static_cast<std::int64_t>(block.high()) - start + 1;
    std::int32_t* out = block.data() + (start - block.low());
    out[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(height) << 16 |
                                       static_cast<std::uint32_t>(width));
    std::int64_t wanted = static_cast<std::int64_t>(width) * height;
    std::int64_t fits = std::min(wanted, room - 1);
    for (std::int64_t i = 0; i < fits; ++i) {
        int row = static_cast<int>(i / width), column = static_cast<int>(i % width);
        out[1 + i] = static_cast<std::int32_t>(screen.row(y1 + row)[x1 + column]);
    }
    return fits == wanted;
}

// Copies the block's pixels onto the screen at (x, y), clipped; false when the block's
// header promised more pixels than the array holds (those are left out). `changed` is set
// when any pixel of the screen changed.
bool copy_block_in(Surface& screen, int x, int y, const std::int32_t* block, std::int64_t available,
                   bool& changed) {
    auto header = static_cast<std::uint32_t>(block[0]);
    int width = static_cast<int>(header & 0xFFFF), height = static_cast<int>(header >> 16);
    if (width == 0 || height == 0) return true;
    const std::uint32_t* pixels = reinterpret_cast<const std::uint32_t*>(block + 1);
    Clip clip = clip_to(screen, x, y, width, height);
    for (int row = clip.first_y; row < clip.end_y; ++row) {
        std::int64_t row_start = static_cast<std::int64_t>(row) * width;
        std::int64_t first = row_start + clip.first_x;
        std::int64_t end = std::min(row_start + clip.end_x, available);
        if (end <= first) break;
        std::uint32_t* to = screen.row(y + row) + x + clip.first_x;
        const std::size_t bytes = static_cast<std::size_t>(end - first) * sizeof(std::uint32_t);
        if (std::memcmp(to, pixels + first, bytes) == 0) continue;
        std::memcpy(to, pixels + first, bytes);
        changed = true;
    }
    return static_cast<std::int64_t>(width) * height <= available;
}

}  // namespace

void capture_block(int x1, int y1, int x2, int y2, CheckedArray<std::int32_t>& block,
                   std::int32_t start, std::source_location where) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int error = 0;
    {
        detail::ScreenAccess access;
        const Surface* screen = access.surface();
        if (screen == nullptr || !screen->contains(x1, y1) || !screen->contains(x2, y2)) {
            error = kIllegalFunctionCall;
        } else if (!copy_rectangle_out(*screen, x1, y1, x2 - x1 + 1, y2 - y1 + 1, block, start)) {
            error = kSubscriptOutOfRange;
        }
    }
    if (error != 0) raise_error(error, where);
    statement_boundary();
}

void put_block(int x, int y, const CheckedArray<std::int32_t>& block, std::int32_t start,
               std::source_location where) {
    bool in_bounds = true;
    if (block.size() > 0 && !block.contains(start)) {
        raise_error(kSubscriptOutOfRange, where);
        start = block.low();  // the access falls back to the first element
    }
    if (block.size() > 0) {
        detail::ScreenAccess access;
        if (Surface* screen = access.surface()) {
            std::int64_t available = static_cast<std::int64_t>(block.high()) - start;
            bool changed = false;
            in_bounds = copy_block_in(*screen, x, y, block.data() + (start - block.low()),
                                      available, changed);
            if (changed) access.changed();
        }
    } else {
        in_bounds = false;
    }
    if (!in_bounds) raise_error(kSubscriptOutOfRange, where);
    statement_boundary();
}

ScreenView screen_size() {
    detail::ScreenAccess access;
    if (const Surface* screen = access.surface()) return {screen->width, screen->height};
    return {};
}

std::uint32_t screen_pixel(int x, int y) {
    detail::ScreenAccess access;
    const Surface* screen = access.surface();
    return screen != nullptr && screen->contains(x, y) ? screen->row(y)[x] : 0u;
}

ImageHandle current_screen() {
    std::lock_guard lock(store().mutex);
    return store().screen_handle;
}

int image_width(ImageHandle image) {
    std::lock_guard lock(store().mutex);
    const Surface* surface = find_image(image);
    return surface != nullptr ? surface->width : 0;
}

int image_height(ImageHandle image) {
    std::lock_guard lock(store().mutex);
    const Surface* surface = find_image(image);
    return surface != nullptr ? surface->height : 0;
}

bool copy_screen_if_changed(std::vector<std::uint32_t>& pixels, int& width, int& height,
                            std::uint64_t& generation, bool* differed) {
    std::lock_guard lock(store().mutex);
    const auto& s = store();
    if (s.screen == nullptr || generation == s.generation) return false;
    bool resized = width != s.screen->width || height != s.screen->height;
    bool copied = copy_pixels(pixels, s.screen->pixels);
    if (differed != nullptr) *differed = resized || copied;
    width = s.screen->width;
    height = s.screen->height;
    generation = s.generation;
    return true;
}

bool wait_for_screen_change(std::uint64_t generation, double timeout_seconds) {
    std::unique_lock lock(store().mutex);
    auto& s = store();
    std::uint64_t wakes = s.wakes;
    auto to_copy = [&] { return s.screen != nullptr && s.generation != generation; };
    s.changed.wait_for(lock, std::chrono::duration<double>(timeout_seconds),
                       [&] { return to_copy() || s.wakes != wakes; });
    return to_copy();
}

void wake_screen_waiters() {
    std::lock_guard lock(store().mutex);
    ++store().wakes;
    store().changed.notify_all();
}

void reset_images() {
    std::lock_guard lock(store().mutex);
    auto& s = store();
    s.images.clear();
    s.screen = nullptr;
    s.screen_handle = 0;
    ++s.generation;
    s.changed.notify_all();
}

}  // namespace platform
