// game_test_support.hpp -- helpers for running the whole game on the headless backend.
//
// A test gets a fresh folder holding copies of the built pictures and theme (and the play
// log it wants), runs the real game_main on the virtual clock, and looks at the screen and
// the game state from on_poll or after the run.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "game/game_state.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"

namespace game_test {

namespace fs = std::filesystem;
using platform::headless::Options;
using platform::headless::Result;
using platform::headless::Script;

inline const std::vector<std::string>& asset_files() {
    static const std::vector<std::string> files = {
        "bar.png",        "bell.png",      "plum.png",       "orange.png",     "cherry.png",
        "Vantor.png",     "Plank.png",     "ScoreTable.png", "Button1Off.png", "Button1On.png",
        "Button2Off.png", "Button2On.png", "Button3Off.png", "Button3On.png",  "Theme.ogg"};
    return files;
}

// A temporary game folder, removed at the end of the test.
struct GameFolder {
    fs::path path;

    explicit GameFolder(std::initializer_list<std::string> leave_out = {}) {
        static int made = 0;
        path = fs::temp_directory_path() /
               ("slot-game-test-" + std::to_string(getpid()) + "-" + std::to_string(made++));
        fs::remove_all(path);
        fs::create_directories(path);
        for (const std::string& file : asset_files()) {
            bool skip = false;
            for (const std::string& left : leave_out) skip = skip || left == file;
            if (!skip) fs::copy_file(fs::path(GAME_DIR) / file, path / file);
        }
    }
    ~GameFolder() {
        std::error_code ignored;
        fs::permissions(path / "Log.txt", fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    fs::path log_path() const { return path / "Log.txt"; }
    void write_log(const std::string& text) const {
        std::ofstream(log_path(), std::ios::binary) << text;
    }
    std::string read_log() const {
        std::ifstream in(log_path(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool has_log() const { return fs::exists(log_path()); }
};

// The eight numbers of a log line, as written by the game.
inline std::vector<long> log_numbers(const std::string& text) {
    std::vector<long> numbers;
    std::istringstream in(text);
    long value = 0;
    while (in >> value) numbers.push_back(value);
    return numbers;
}

inline Options options_for(const GameFolder& folder, double end_after = 5.0) {
    Options options;
    options.folder = folder.path.string();
    options.end_after = end_after;
    return options;
}

// The state is cleared first so that an observer never sees the previous run's values.
inline Result run_game(const Options& options) {
    game = GameState{};
    return platform::headless::run(game_main, options);
}

// Several observers on one run's on_poll.
inline std::function<void(double)> all_of(std::vector<std::function<void(double)>> observers) {
    return [observers](double now) {
        for (const auto& observe : observers) observe(now);
    };
}

// The whole screen, grabbed once at the first poll at or after a virtual time.
struct ScreenGrab {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::uint32_t rgb(int x, int y) const { return at(x, y) & 0xFFFFFFu; }
    bool taken() const { return !pixels.empty(); }
};

inline std::function<void(double)> grab_screen_at(double when, ScreenGrab& grab) {
    return [when, &grab](double now) {
        if (grab.taken() || now < when) return;
        std::uint64_t generation = 0;
        platform::copy_screen_if_changed(grab.pixels, grab.width, grab.height, generation);
    };
}

// A symbol picture drawn over the black of a new surface, as the strips are drawn: the
// pixels a reel window shows on its pay line. Uses the platform outside a run.
using Block = std::vector<std::uint32_t>;
inline Block symbol_over_black(const std::string& file) {
    platform::select_screen(platform::create_image(32, 32));
    platform::draw_image(platform::load_image_file(std::string(GAME_DIR) + "/" + file), 0, 0);
    Block block;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) block.push_back(platform::screen_pixel(x, y) & 0xFFFFFFu);
    platform::reset_images();
    platform::take_pending_errors();
    return block;
}

// Index = symbol code, 1 to 5. Made outside a run: call it once before a run that looks.
inline const std::vector<Block>& symbol_blocks() {
    static const std::vector<Block> blocks = {Block{},
                                              symbol_over_black("bar.png"),
                                              symbol_over_black("bell.png"),
                                              symbol_over_black("plum.png"),
                                              symbol_over_black("orange.png"),
                                              symbol_over_black("cherry.png")};
    return blocks;
}

// The symbol whole on reel r's pay line (y 276 to 307), 0 when it matches none.
template <class PixelAt>
int symbol_on_pay_line(int reel, PixelAt pixel_at) {
    const auto& blocks = symbol_blocks();
    const int left = 94 + 40 * (reel - 1);
    for (int code = 1; code <= 5; ++code) {
        bool same = true;
        for (int y = 0; y < 32 && same; ++y)
            for (int x = 0; x < 32 && same; ++x)
                same = (pixel_at(left + x, 276 + y) & 0xFFFFFFu) == blocks[code][y * 32 + x];
        if (same) return code;
    }
    return 0;
}

inline int symbol_on_screen(int reel) {
    return symbol_on_pay_line(reel, [](int x, int y) { return platform::screen_pixel(x, y); });
}
inline int symbol_in_grab(int reel, const ScreenGrab& grab) {
    return symbol_on_pay_line(reel, [&grab](int x, int y) { return grab.at(x, y); });
}

// Every bet taken in a run, in order, seen as the coins played grow (the first poll of a
// spin comes before its first frame is shown, so the screen still shows the previous stop).
struct BetRecord {
    int size = 0;
    double at = 0;
    std::int16_t wallet_after_bet = 0;
    int shown_before[3] = {0, 0, 0};  // symbols of the previous stop, 0 for none
};

// `logged_coins` is the coins played that the run's log starts with.
inline std::function<void(double)> record_bets(std::vector<BetRecord>& bets,
                                               std::int32_t logged_coins, bool look = false) {
    if (look) symbol_blocks();
    auto last = std::make_shared<std::int32_t>(logged_coins);
    return [&bets, last, look](double now) {
        if (game.coins_played <= *last) return;
        BetRecord bet;
        bet.size = game.coins_played - *last;
        bet.at = now;
        bet.wallet_after_bet = game.wallet;
        if (look)
            for (int reel = 1; reel <= 3; ++reel)
                bet.shown_before[reel - 1] = symbol_on_screen(reel);
        bets.push_back(bet);
        *last = game.coins_played;
    };
}

inline int count_errors(const Result& result, int code) {
    int count = 0;
    for (const auto& error : result.errors) count += error.code == code;
    return count;
}

inline int count_tones(const Result& result, double frequency) {
    int count = 0;
    for (const auto& tone : result.tones) count += tone.frequency == frequency;
    return count;
}

// A log line in the game's own form.
inline std::string log_line(std::initializer_list<long> values) {
    std::string line;
    for (long value : values) line += (value < 0 ? "" : " ") + std::to_string(value) + " ";
    return line + "\r\n";
}

}  // namespace game_test
