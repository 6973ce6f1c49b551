// assets_test.cpp -- the pictures and the theme that the build writes beside the game.
#include <gtest/gtest.h>
#include <stb_image.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    const unsigned char* at(int x, int y) const {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    double brightness() const {
        double sum = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        return sum / double(rgba.size());
    }
};

std::string game_file(const std::string& name) { return std::string(GAME_DIR) + "/" + name; }

Picture load(const std::string& name) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(game_file(name).c_str(), &p.width, &p.height, &channels, 4);
    if (data) {
        p.rgba.assign(data, data + std::size_t(p.width) * std::size_t(p.height) * 4);
        stbi_image_free(data);
    }
    return p;
}

struct SizeCase {
    const char* file;
    int width;
    int height;
};

class PictureSize : public testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, DecodesAtItsLayoutSize) {
    Picture p = load(GetParam().file);
    ASSERT_FALSE(p.rgba.empty()) << GetParam().file << " does not decode";
    EXPECT_EQ(p.width, GetParam().width);
    EXPECT_EQ(p.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, PictureSize,
    testing::Values(SizeCase{"bar.png", 32, 32}, SizeCase{"bell.png", 32, 32},
                    SizeCase{"plum.png", 32, 32}, SizeCase{"orange.png", 32, 32},
                    SizeCase{"cherry.png", 32, 32}, SizeCase{"Vantor.png", 62, 34},
                    SizeCase{"Plank.png", 50, 400}, SizeCase{"ScoreTable.png", 200, 140},
                    SizeCase{"Button1Off.png", 66, 59}, SizeCase{"Button1On.png", 66, 59},
                    SizeCase{"Button2Off.png", 66, 59}, SizeCase{"Button2On.png", 66, 59},
                    SizeCase{"Button3Off.png", 66, 59}, SizeCase{"Button3On.png", 66, 59},
                    SizeCase{"icon.png", 256, 256}),
    [](const testing::TestParamInfo<SizeCase>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// Symbols and the logo are drawn over the reels' black and the white oval: their
// surroundings must let the background through and their middle must cover it.
class CutOutPicture : public testing::TestWithParam<const char*> {};

TEST_P(CutOutPicture, HasClearCornersAndOpaqueContent) {
    Picture p = load(GetParam());
    ASSERT_FALSE(p.rgba.empty());
    for (int x : {0, p.width - 1})
        for (int y : {0, p.height - 1}) EXPECT_EQ(p.alpha(x, y), 0) << "corner " << x << "," << y;
    int opaque = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) opaque += p.alpha(x, y) == 255;
    EXPECT_GT(opaque, p.width * p.height / 5) << "too little of the picture is solid";
}

INSTANTIATE_TEST_SUITE_P(Assets, CutOutPicture,
                         testing::Values("bar.png", "bell.png", "plum.png", "orange.png",
                                         "cherry.png", "Vantor.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The buttons and the pay table are drawn again and again over themselves (the Off
// buttons at every pass of the main loop), so a half-transparent pixel would creep.
TEST(Assets, RedrawnPicturesAreOpaqueThroughout) {
    for (const char* file : {"ScoreTable.png", "Button1Off.png", "Button1On.png", "Button2Off.png",
                             "Button2On.png", "Button3Off.png", "Button3On.png", "Plank.png"}) {
        Picture p = load(file);
        ASSERT_FALSE(p.rgba.empty()) << file;
        int seen = 255;
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) seen = std::min<int>(seen, p.rgba[i]);
        EXPECT_EQ(seen, 255) << file;
    }
}

TEST(Assets, LitButtonsAreClearlyBrighterThanUnlitOnes) {
    for (const char* n : {"1", "2", "3"}) {
        double off = load(std::string("Button") + n + "Off.png").brightness();
        double on = load(std::string("Button") + n + "On.png").brightness();
        EXPECT_GT(on, off * 1.3) << "button " << n;
    }
}

// The relative luminance of a pixel (sRGB), and the contrast of two luminances (1 to 21).
double luminance(const unsigned char* px) {
    double sum = 0;
    const double weight[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        double c = px[i] / 255.0;
        sum += weight[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The small "COIN(S)" word under the digit (rows 37 to 43) must stand out from the unlit cap
// just below it as plainly as printed text does, not only in the lit picture.
TEST(Assets, UnlitButtonLabelsStandOutFromTheCap) {
    for (const char* n : {"1", "2", "3"}) {
        Picture p = load(std::string("Button") + n + "Off.png");
        ASSERT_FALSE(p.rgba.empty()) << "button " << n;
        double cap = luminance(p.at(33, 48));
        double best = 1;
        for (int y = 37; y <= 43; ++y)
            for (int x = 10; x < 56; ++x)
                best = std::max(best, contrast(luminance(p.at(x, y)), cap));
        EXPECT_GE(best, 4.5) << "button " << n;
    }
}

TEST(Assets, SymbolsDifferFromEachOther) {
    const char* files[] = {"bar.png", "bell.png", "plum.png", "orange.png", "cherry.png"};
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_NE(load(files[a]).rgba, load(files[b]).rgba) << files[a] << " " << files[b];
}

struct Theme {
    int channels = 0;
    int rate = 0;
    int frames = 0;
    std::vector<short> samples;  // interleaved
    double at(int frame, int channel) const {
        return samples[std::size_t(frame) * std::size_t(channels) + std::size_t(channel)];
    }
};

Theme decode_theme() {
    Theme t;
    short* out = nullptr;
    t.frames =
        stb_vorbis_decode_filename(game_file("Theme.ogg").c_str(), &t.channels, &t.rate, &out);
    if (t.frames > 0) t.samples.assign(out, out + std::size_t(t.frames) * std::size_t(t.channels));
    std::free(out);
    return t;
}

TEST(Theme, DecodesAsA44kHzLoopOf20To40SecondsUnder400KB) {
    std::ifstream file(game_file("Theme.ogg"), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(file.good());
    EXPECT_LE(static_cast<long>(file.tellg()), 400 * 1024);
    Theme t = decode_theme();
    ASSERT_GT(t.frames, 0);
    EXPECT_EQ(t.rate, 44100);
    EXPECT_GE(t.channels, 1);
    EXPECT_LE(t.channels, 2);
    double seconds = double(t.frames) / t.rate;
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
    EXPECT_EQ(t.frames % (t.rate * 2), 0) << "not a whole number of two-second bars";
}

// Played in a loop, the last sample is followed by the first. At that join the step, and
// the change of slope, must look like any other place in the tune, not like a click.
TEST(Theme, EndJoinsStartWithoutAJump) {
    Theme t = decode_theme();
    ASSERT_GT(t.frames, 3);
    for (int c = 0; c < t.channels; ++c) {
        std::vector<double> steps;
        std::vector<double> bends;
        for (int i = 1; i + 1 < t.frames; ++i) {
            steps.push_back(std::fabs(t.at(i, c) - t.at(i - 1, c)));
            bends.push_back(std::fabs(t.at(i + 1, c) - 2 * t.at(i, c) + t.at(i - 1, c)));
        }
        auto percentile = [](std::vector<double> v, double q) {
            std::nth_element(v.begin(), v.begin() + long(double(v.size()) * q), v.end());
            return v[std::size_t(double(v.size()) * q)];
        };
        double typical_step = percentile(steps, 0.99);
        double typical_bend = percentile(bends, 0.99);
        int last = t.frames - 1;
        double jump = std::fabs(t.at(0, c) - t.at(last, c));
        double bend_end = std::fabs(t.at(0, c) - 2 * t.at(last, c) + t.at(last - 1, c));
        double bend_start = std::fabs(t.at(1, c) - 2 * t.at(0, c) + t.at(last, c));
        EXPECT_LE(jump, typical_step) << "channel " << c;
        EXPECT_LE(bend_end, typical_bend) << "channel " << c;
        EXPECT_LE(bend_start, typical_bend) << "channel " << c;
        // The join is not silent either: the tune runs on through it.
        EXPECT_GT(std::fabs(t.at(0, c)) + std::fabs(t.at(last, c)) + std::fabs(t.at(last / 2, c)),
                  0.0);
    }
}

}  // namespace
