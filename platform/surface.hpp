// surface.hpp -- the pixels behind an image handle, and locked access to the screen.
//
// Internal to platform/. The image module owns every surface; drawing, text and block
// operations reach the screen only through a ScreenAccess, which holds the one screen mutex
// for the whole operation and moves the change generation on when the operation changed
// pixels, so the frame composer on another thread copies whole steps and notices changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "events.hpp"

namespace platform::detail {

// A surface's pixels: a fixed number of words, every one zero at first. The zeros come from
// calloc rather than from writing them: a large block is fresh pages from the kernel, zero
// already, and a page never drawn on then costs no memory (the set-up surface is drawn on
// only down its left edge). Throws std::bad_alloc when the memory cannot be had.
class PixelStore {
   public:
    PixelStore() = default;
    explicit PixelStore(std::size_t count) : words_(allocate(count, true)), size_(count) {}
    PixelStore(const PixelStore& other) : words_(allocate(other.size_, false)), size_(other.size_) {
        if (size_ > 0) std::memcpy(words_.get(), other.words_.get(), size_ * sizeof(std::uint32_t));
    }
    PixelStore(PixelStore&& other) noexcept
        : words_(std::move(other.words_)), size_(std::exchange(other.size_, 0)) {}
    PixelStore& operator=(PixelStore other) noexcept {
        words_.swap(other.words_);
        std::swap(size_, other.size_);
        return *this;
    }

    std::size_t size() const { return size_; }
    std::uint32_t* data() { return words_.get(); }
    const std::uint32_t* data() const { return words_.get(); }
    std::uint32_t& operator[](std::size_t i) { return words_[i]; }
    const std::uint32_t& operator[](std::size_t i) const { return words_[i]; }
    std::uint32_t* begin() { return data(); }
    std::uint32_t* end() { return data() + size_; }
    const std::uint32_t* begin() const { return data(); }
    const std::uint32_t* end() const { return data() + size_; }

   private:
    struct Free {
        void operator()(std::uint32_t* words) const { std::free(words); }
    };
    static std::uint32_t* allocate(std::size_t count, bool zeroed) {
        if (count == 0) return nullptr;
        void* words = zeroed ? std::calloc(count, sizeof(std::uint32_t))
                             : std::malloc(count * sizeof(std::uint32_t));
        if (words == nullptr) throw std::bad_alloc();
        return static_cast<std::uint32_t*>(words);
    }

    std::unique_ptr<std::uint32_t[], Free> words_;
    std::size_t size_ = 0;
};

struct Surface {
    int width = 0;
    int height = 0;
    PixelStore pixels;  // row by row, 0xAARRGGBB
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
