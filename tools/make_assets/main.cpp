// main.cpp -- make-assets: draws the game's pictures and icon and composes its theme.
//
//   make-assets <game dir> <icon source>      writes every asset and the icon's C++ source
#include <cstdio>
#include <string>

#include "art.hpp"
#include "theme.hpp"

namespace {

// Reports a failure and returns it instead of stopping, so the caller can go on to the next
// picture.
bool save(const assets::Canvas& canvas, const std::string& dir, const std::string& name) {
    if (canvas.save_png(dir + "/" + name)) return true;
    std::fprintf(stderr, "make-assets: cannot write %s/%s\n", dir.c_str(), name.c_str());
    return false;
}

bool write_pictures(const std::string& dir) {
    using assets::Symbol;
    // The file names are a contract with cabinet_preview, which loads the symbols by these stems.
    const struct {
        Symbol symbol;
        const char* file;
    } symbols[] = {{Symbol::bar, "bar.png"},
                   {Symbol::bell, "bell.png"},
                   {Symbol::plum, "plum.png"},
                   {Symbol::orange, "orange.png"},
                   {Symbol::cherry, "cherry.png"}};
    bool ok = true;
    // The save stands to the left of && on purpose: with `ok` first, one failure would
    // short-circuit all later pictures.
    for (const auto& s : symbols)
        ok = save(assets::symbol_picture(s.symbol, 32), dir, s.file) && ok;
    ok = save(assets::logo_picture(), dir, "Vantor.png") && ok;
    ok = save(assets::plank_picture(), dir, "Plank.png") && ok;
    ok = save(assets::score_table_picture(), dir, "ScoreTable.png") && ok;
    // Gives Button1Off.png and Button1On.png, up to the pair for 3 coins.
    for (int coins = 1; coins <= 3; ++coins) {
        std::string stem = "Button" + std::to_string(coins);
        ok = save(assets::button_picture(coins, false), dir, stem + "Off.png") && ok;
        ok = save(assets::button_picture(coins, true), dir, stem + "On.png") && ok;
    }
    return ok;
}

// Draws the icon once for both outputs. If the C++ source cannot be written, icon.png is not
// attempted.
bool write_icon(const std::string& dir, const std::string& source) {
    assets::Canvas icon = assets::icon_picture();
    if (!assets::write_icon_source(icon, source)) {
        std::fprintf(stderr, "make-assets: cannot write %s\n", source.c_str());
        return false;
    }
    return save(icon, dir, "icon.png");
}

bool write_theme(const std::string& dir) {
    std::string path = dir + "/Theme.ogg";
    if (assets::write_theme(path)) return true;
    std::fprintf(stderr, "make-assets: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

// Exits with 2 for wrong arguments, 1 if some output failed and 0 if all were written. As in
// write_pictures, each step runs even after an earlier one failed.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-assets <game dir> <icon source>\n");
        return 2;
    }
    bool ok = write_pictures(argv[1]);
    ok = write_icon(argv[1], argv[2]) && ok;
    ok = write_theme(argv[1]) && ok;
    return ok ? 0 : 1;
}
