// cabinet_art.cpp -- the logo, the cabinet sides and the bet buttons.
#include <algorithm>
#include <cmath>

#include "art.hpp"
#include "font.hpp"

namespace assets {

Canvas logo_picture() {
    Canvas canvas(62, 34);
    const std::string name = "VANTOR";
    float height = 11.5f;
    float gap = 2.0f;
    Shape letters = stroked_text(name, {(62 - stroked_width(name, height, gap)) * 0.5f, 3.5f},
                                 height, 2.5f, gap);
    canvas.fill(grow(letters, 1.1f), rgb(55, 0, 0));
    canvas.fill(letters,
                linear({0, 2}, {0, 17},
                       {{0, rgb(255, 95, 60)}, {0.45f, rgb(220, 25, 20)}, {1, rgb(130, 0, 10)}}));
    canvas.fill(intersect(letters, rounded_box({0, 0}, {62, 8.2f}, 0)), rgb(255, 255, 255, 0.28f));

    const std::string model = "9062";
    float small = 8;
    float model_width = stroked_width(model, small, 1.6f);
    float model_left = (62 - model_width) * 0.5f;
    canvas.fill(stroked_text(model, {model_left, 21.5f}, small, 1.9f, 1.6f), rgb(60, 30, 15));
    Color rule = rgb(200, 30, 25);
    canvas.fill(segment({4, 25.5f}, {model_left - 4, 25.5f}, 1.4f), rule);
    canvas.fill(segment({model_left + model_width + 4, 25.5f}, {58, 25.5f}, 1.4f), rule);
    for (float x : {model_left - 3.0f, model_left + model_width + 3.0f})
        canvas.fill(rotated(rounded_box({x - 1.5f, 24}, {x + 1.5f, 27}, 0.3f), {x, 25.5f}, 0.785f),
                    rule);
    return canvas;
}

namespace {

Color wood_colour(float x, float y) {
    float grain = fractal_noise(x * 0.18f, y * 0.011f, 7u, 4);
    float streak = 0.5f + 0.5f * std::sin((x + grain * 14.0f) * 1.3f);
    float t = std::clamp(grain * 0.75f + streak * 0.25f, 0.0f, 1.0f);
    return mix(rgb(70, 24, 8), rgb(150, 62, 26), t);
}

void paint_wood(Canvas& canvas, int x0, int x1) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = x0; x < x1; ++x) canvas.blend(x, y, wood_colour(float(x), float(y)));
}

Paint chrome_across(float x0, float x1) {
    return linear({x0, 0}, {x1, 0},
                  {{0, rgb(90, 90, 100)},
                   {0.3f, rgb(245, 245, 250)},
                   {0.55f, rgb(160, 160, 170)},
                   {1, rgb(60, 60, 70)}});
}

void paint_bulb(Canvas& canvas, Vec c, Color glow) {
    canvas.fill(circle(c, 9),
                radial(c, 9, {{0, with_alpha(glow, 0.45f)}, {1, with_alpha(glow, 0)}}));
    canvas.fill(outline(circle(c, 5.2f), 1.6f), chrome_across(c.x - 6, c.x + 6));
    canvas.fill(
        circle(c, 4.4f),
        radial(c + Vec{-1.2f, -1.4f}, 5.5f,
               {{0, rgb(255, 255, 235)}, {0.35f, shade(glow, 1.25f)}, {1, shade(glow, 0.65f)}}));
    canvas.fill(ellipse(c + Vec{-1.5f, -1.8f}, 1.4f, 0.9f), rgb(255, 255, 255, 0.8f));
}

void paint_screw(Canvas& canvas, Vec c) {
    canvas.fill(circle(c, 2.6f), rgb(40, 25, 10));
    canvas.fill(circle(c, 2.0f), radial(c + Vec{-0.7f, -0.7f}, 3,
                                        {{0, rgb(255, 235, 160)}, {1, rgb(150, 100, 30)}}));
    canvas.fill(segment(c + Vec{-1.4f, 1.4f}, c + Vec{1.4f, -1.4f}, 0.6f), rgb(80, 50, 10));
}

// A brass plate beside the wallet panel that tells a new player where coins come from: a
// click on the wallet gives one, the C key a hundred. Pixel lettering, dark on light, so it
// reads at the window's size.
void paint_coin_plate(Canvas& canvas, float top) {
    Shape plate = rounded_box({2, top}, {48, top + 67}, 3);
    canvas.fill(grow(plate, 1), rgb(20, 6, 2, 0.8f));
    canvas.fill(
        plate,
        linear({0, top}, {0, top + 67},
               {{0, rgb(255, 236, 170)}, {0.5f, rgb(226, 184, 96)}, {1, rgb(190, 140, 60)}}));
    canvas.fill(outline(plate, 1), rgb(110, 70, 20));
    const Color ink = rgb(45, 20, 5);
    const char* lines[] = {"CLICK", "WALLET", "+1 COIN", "", "KEY C", "+100", "COINS"};
    float y = top + 4;
    for (const char* line : lines) {
        if (*line) {
            bitmap_text(canvas, line, 25 - (bitmap_width(line) + 1) / 2, int(y), ink);
            y += 9;
        } else {
            canvas.fill(segment({8, y + 1}, {42, y + 1}, 1), with_alpha(ink, 0.6f));
            y += 5;
        }
    }
}

}  // namespace

// One side of the cabinet: mahogany between chrome trims, with a channel of chase lights and,
// at the wallet panel's height, the plate that says how to get coins. The picture serves the
// left and the right side; the wallet panel covers only the right side's first column.
Canvas plank_picture() {
    Canvas canvas(50, 400);
    paint_wood(canvas, 0, 50);
    canvas.fill(rounded_box({0, 0}, {4, 400}, 0), chrome_across(0, 4));
    canvas.fill(rounded_box({46, 0}, {50, 400}, 0), chrome_across(46, 50));
    for (float x : {4.0f, 45.0f})
        canvas.fill(rounded_box({x, 0}, {x + 1, 400}, 0), rgb(0, 0, 0, 0.45f));
    canvas.fill(rounded_box({17, -4}, {33, 404}, 6), rgb(20, 6, 2));
    canvas.fill(outline(rounded_box({17, -4}, {33, 404}, 6), 1.2f),
                linear({16, 0}, {34, 0}, {{0, rgb(40, 12, 4)}, {1, rgb(200, 110, 60)}}));
    const Color glows[] = {rgb(255, 185, 40), rgb(255, 80, 45)};
    for (int i = 0; i < 16; ++i) paint_bulb(canvas, {25, 12.5f + 25.0f * float(i)}, glows[i % 2]);
    for (float x : {10.5f, 39.5f}) paint_screw(canvas, {x, 10});
    paint_coin_plate(canvas, 326);
    return canvas;
}

namespace {

Color button_colour(int coins) {
    switch (coins) {
        case 1:
            return rgb(255, 196, 30);
        case 2:
            return rgb(255, 120, 20);
        default:
            return rgb(235, 35, 40);
    }
}

void paint_bezel(Canvas& canvas) {
    canvas.clear(rgb(0, 0, 0));
    Shape bezel = rounded_box({1.5f, 1.5f}, {64.5f, 57.5f}, 9);
    canvas.fill(bezel, linear({0, 1}, {0, 58},
                              {{0, rgb(235, 235, 240)},
                               {0.45f, rgb(120, 120, 130)},
                               {0.55f, rgb(90, 90, 100)},
                               {1, rgb(200, 200, 210)}}));
    canvas.fill(outline(bezel, 1.0f), rgb(30, 30, 35));
    canvas.fill(rounded_box({5.5f, 5.5f}, {60.5f, 53.5f}, 7), rgb(15, 8, 4));
}

}  // namespace

// A square arcade push button in its chrome bezel. Lit, the cap glows from inside and its
// label turns white; unlit, the cap is a dim, flat version of the same colour.
Canvas button_picture(int coins, bool lit) {
    Canvas canvas(66, 59);
    paint_bezel(canvas);
    Color base = button_colour(coins);
    Shape cap = rounded_box({7.5f, 7.5f}, {58.5f, 51.5f}, 6);
    if (lit) {
        canvas.fill(cap, radial({33, 27}, 34,
                                {{0, rgb(255, 250, 215)},
                                 {0.3f, shade(base, 1.2f)},
                                 {0.8f, base},
                                 {1, shade(base, 0.7f)}}));
        canvas.fill(intersect(cap, ellipse({33, 8}, 26, 8)), rgb(255, 255, 255, 0.45f));
    } else {
        Color dim = mix(shade(base, 0.42f), rgb(60, 40, 30), 0.25f);
        canvas.fill(cap, linear({0, 7}, {0, 52}, {{0, shade(dim, 1.15f)}, {1, shade(dim, 0.7f)}}));
        canvas.fill(intersect(cap, ellipse({33, 8}, 26, 8)), rgb(255, 255, 255, 0.12f));
    }
    canvas.fill(outline(cap, 1.0f), rgb(0, 0, 0, 0.6f));

    std::string digit = std::to_string(coins);
    float height = 21;
    Shape label =
        stroked_text(digit, {33 - stroked_width(digit, height, 0) * 0.5f, 11}, height, 4.4f, 0);
    Color ink = lit ? rgb(255, 255, 255) : shade(base, 0.95f);
    canvas.fill(grow(label, 1.5f), lit ? shade(base, 0.3f) : rgb(20, 10, 5));
    canvas.fill(label, ink);
    std::string word = coins == 1 ? "COIN" : "COINS";
    int x = 33 - bitmap_width(word) / 2;
    if (lit) {
        bitmap_text(canvas, word, x, 38, shade(base, 0.35f));
        bitmap_text(canvas, word, x, 37, rgb(255, 255, 240));
    } else {
        // On the dim cap a label in the cap's own colour drowns: pale ink in a dark rim.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) bitmap_text(canvas, word, x + dx, 37 + dy, rgb(15, 8, 4));
        bitmap_text(canvas, word, x, 37, mix(base, rgb(255, 250, 235), 0.7f));
    }
    return canvas;
}

}  // namespace assets
