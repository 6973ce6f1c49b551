// Image handles, the screen, picture loading, the alpha mix and screen blocks.
#include "platform/image.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/backend.hpp"
#include "platform/draw.hpp"
#include "screen_fixture.hpp"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class Images : public test_support::ScreenTest {
   protected:
    // A w × h image filled with one colour (drawn while it is the screen).
    ImageHandle filled_image(int width, int height, std::uint32_t colour) {
        ImageHandle screen = current_screen();
        ImageHandle image = make_screen(width, height);
        draw_line(0, 0, width - 1, height - 1, colour, LineShape::FilledBox);
        if (screen != 0) select_screen(screen);
        return image;
    }
};

// Records what select_screen asks of the window.
class SizeRecorder final : public WindowlessBackend {
   public:
    std::vector<std::pair<int, int>> sizes;
    double monotonic_now() override { return 0; }
    double time_of_day_now() override { return 0; }
    void sleep_until(double) override {}
    void follow_screen_size(int w, int h) override { sizes.emplace_back(w, h); }
};

TEST_F(Images, NewImagesAreBlankWithDefaultTextState) {
    ImageHandle first = create_image(3, 2), second = create_image(1, 1);
    EXPECT_EQ(first, -2);
    EXPECT_EQ(second, -3);
    EXPECT_EQ(image_width(first), 3);
    EXPECT_EQ(image_height(first), 2);
    select_screen(first);
    EXPECT_EQ(snapshot(), std::vector<std::uint32_t>(6, 0u));
    draw_line(0, 0, 0, 0);  // no colour: the foreground, white
    EXPECT_EQ(screen_pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(create_image(0, 5), kNoImage);
    EXPECT_EQ(create_image(5, -1), kNoImage);
    EXPECT_EQ(raised(), (std::vector<int>{kIllegalFunctionCall, kIllegalFunctionCall}));
}

// The pixels of a new image are not written at all: they must come zero also from memory
// that a freed image had drawn on.
TEST_F(Images, ANewImageIsBlankWhereAFreedOneWasDrawnOn) {
    filled_image(64, 64, 0xFF00FF00u);
    reset_images();
    make_screen(64, 64);
    EXPECT_EQ(snapshot(), std::vector<std::uint32_t>(64 * 64, 0u));
}

TEST_F(Images, SelectingDoesNotClearAndTheWindowFollowsTheSize) {
    SizeRecorder recorder;
    install_backend(&recorder);
    ImageHandle big = make_screen(16, 9);
    draw_line(2, 2, 2, 2);
    ImageHandle small = make_screen(3, 4);
    select_screen(big);
    select_screen(-1);
    select_screen(-9);
    install_backend(nullptr);
    EXPECT_EQ(current_screen(), big);
    EXPECT_NE(small, big);
    EXPECT_EQ(screen_pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(recorder.sizes, (std::vector<std::pair<int, int>>{{16, 9}, {3, 4}, {16, 9}}));
    EXPECT_EQ(raised(), (std::vector<int>{kInvalidHandle, kInvalidHandle}));
}

TEST_F(Images, LoadsPicturesWithAlphaAndFailsQuietly) {
    fs::path folder = fs::temp_directory_path() / ("core_images_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4};
    ASSERT_NE(stbi_write_png((folder / "p.png").c_str(), 2, 2, 4, rgba, 8), 0);
    std::ofstream(folder / "empty.png").close();
    std::ofstream(folder / "junk.png") << "not a picture at all";

    ImageHandle picture = load_image_file((folder / "p.png").string());
    ASSERT_LE(picture, -2);
    make_screen(2, 2);
    draw_line(0, 0, 1, 1, 0xFF000000u, LineShape::FilledBox);
    // Shown by copying it into a block: the pixels exactly as loaded.
    ImageHandle screen = current_screen();
    select_screen(picture);
    CheckedArray<std::int32_t> block(0, 4);
    capture_block(0, 0, 1, 1, block, 0);
    select_screen(screen);
    EXPECT_EQ(static_cast<std::uint32_t>(block(1)), 0xFFFF0000u);
    EXPECT_EQ(static_cast<std::uint32_t>(block(2)), 0x8000FF00u);
    EXPECT_EQ(static_cast<std::uint32_t>(block(3)), 0x000000FFu);
    EXPECT_EQ(static_cast<std::uint32_t>(block(4)), 0x04010203u);

    for (const char* name : {"missing.png", "empty.png", "junk.png"})
        EXPECT_EQ(load_image_file((folder / name).string()), kNoImage) << name;
    EXPECT_EQ(load_image_file(folder.string()), kNoImage);  // a folder
    EXPECT_TRUE(raised().empty());
    fs::remove_all(folder);
}

// source over screen: colour s·a + d·(255 − a), rounded, / 255; alpha a + d_a·(255 − a)/255.
TEST_F(Images, DrawingMixesByTheSourceAlpha) {
    struct Case {
        std::uint32_t source, screen, result;
    };
    for (Case c : {
             Case{0xFF102030, 0x00FFFFFF, 0xFF102030},  // opaque replaces
             Case{0x00102030, 0x80405060, 0x80405060},  // transparent leaves
             Case{0x80FFFFFF, 0xFF000000, 0xFF808080},  // half white over black
             Case{0x80000000, 0xFFFFFFFF, 0xFF7F7F7F},  // half black over white
             Case{0x40FF0000, 0x000000FF, 0x404000BF},  // over a transparent pixel
             Case{0x80FF0000, 0x800000FF, 0xC080007F},  // both half covering
         }) {
        make_screen(1, 1);
        draw_line(0, 0, 0, 0, c.screen);
        ImageHandle picture = filled_image(1, 1, c.source);
        draw_image(picture, 0, 0);
        EXPECT_EQ(screen_pixel(0, 0), c.result) << std::hex << c.source << " over " << c.screen;
    }
}

TEST_F(Images, DrawingIsClippedToTheScreen) {
    ImageHandle screen = make_screen(4, 4);
    ImageHandle picture = filled_image(3, 3, 0xFFFF0000);
    draw_image(picture, -2, 2);
    draw_image(picture, 3, -2);
    draw_image(picture, 9, 9);
    draw_image(picture, INT_MIN, INT_MAX);  // far off: nothing, and no overflow
    select_screen(screen);
    std::vector<std::uint32_t> expected(16, 0u);
    expected[0 * 4 + 3] = expected[2 * 4 + 0] = expected[3 * 4 + 0] = 0xFFFF0000;
    EXPECT_EQ(snapshot(), expected);
    EXPECT_TRUE(raised().empty());
}

TEST_F(Images, DrawingAnInvalidHandleRaisesAndDrawsNothing) {
    make_screen(4, 4);
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    std::uint64_t generation = 0;
    copy_screen_if_changed(pixels, w, h, generation);
    for (ImageHandle bad : {kNoImage, 0, 5, -7}) draw_image(bad, 0, 0);
    EXPECT_EQ(raised(), std::vector<int>(4, kInvalidHandle));
    EXPECT_FALSE(copy_screen_if_changed(pixels, w, h, generation));
    EXPECT_EQ(image_width(kNoImage), 0);
}

TEST_F(Images, BlocksHoldSizeAndExactPixelsAndPutBackByPlainCopy) {
    make_screen(8, 8);
    draw_line(1, 1, 2, 3, 0x12345678u, LineShape::FilledBox);  // alpha kept as it is
    CheckedArray<std::int32_t> block(0, 20);
    capture_block(2, 3, 1, 1, block, 5);  // corners in any order
    EXPECT_EQ(block(5), 2 | 3 << 16);
    EXPECT_EQ(static_cast<std::uint32_t>(block(6)), 0x12345678u);
    draw_line(0, 0, 7, 7, 0xFFFFFFFFu, LineShape::FilledBox);
    put_block(6, 6, block, 5);  // plain copy, no mix, clipped to 2 × 2
    EXPECT_EQ(screen_pixel(6, 6), 0x12345678u);
    EXPECT_EQ(screen_pixel(7, 7), 0x12345678u);
    EXPECT_EQ(screen_pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_TRUE(raised().empty());

    capture_block(0, 0, 8, 1, block, 0);  // leaves the screen
    EXPECT_EQ(raised(), std::vector<int>{kIllegalFunctionCall});
    capture_block(0, 0, 3, 3, block, 10);  // 17 elements from 10 do not fit in 0..20
    EXPECT_EQ(raised(), std::vector<int>{kSubscriptOutOfRange});
}

// The frame bank layout: 2,500 elements a frame from element 0, indices 0 to 220,000.
TEST_F(Images, ABlockStartOutsideTheBankShowsTheFirstOne) {
    make_screen(64, 64);
    draw_line(0, 0, 31, 63, 0xFF00FF00u, LineShape::FilledBox);
    CheckedArray<std::int32_t> bank(0, 220000);
    capture_block(0, 0, 31, 63, bank, 0);
    draw_line(0, 0, 63, 63, 0xFF0000FFu, LineShape::FilledBox);
    auto before = snapshot();
    put_block(32, 0, bank, 2500 * 88);  // element 220,000: a header of 0, nothing drawn
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(raised().empty());
    put_block(32, 0, bank, 2500 * 92);  // past the end: error 9, frame 0
    EXPECT_EQ(raised(), std::vector<int>{kSubscriptOutOfRange});
    EXPECT_EQ(screen_pixel(32, 0), 0xFF00FF00u);
    EXPECT_EQ(screen_pixel(63, 63), 0xFF00FF00u);
    EXPECT_EQ(screen_pixel(31, 0), 0xFF0000FFu);
}

TEST_F(Images, TheScreenCopyFollowsChangesAndSelection) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    std::uint64_t generation = 0;
    EXPECT_FALSE(copy_screen_if_changed(pixels, w, h, generation));  // no screen yet
    ImageHandle first = make_screen(2, 1);
    EXPECT_TRUE(copy_screen_if_changed(pixels, w, h, generation));
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{2, 1}));
    EXPECT_FALSE(copy_screen_if_changed(pixels, w, h, generation));
    draw_line(1, 0, 1, 0, 0xFF0000FFu);
    EXPECT_TRUE(copy_screen_if_changed(pixels, w, h, generation));
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0u, 0xFF0000FFu}));
    make_screen(3, 3);
    EXPECT_TRUE(copy_screen_if_changed(pixels, w, h, generation));
    EXPECT_EQ(pixels.size(), 9u);
    select_screen(first);
    EXPECT_TRUE(copy_screen_if_changed(pixels, w, h, generation));
    EXPECT_EQ(w, 2);
}

}  // namespace
