// game_startup_test.cpp -- the whole game's start on the headless backend: the first run,
// a given log, the cabinet's pixels, damaged logs, missing pictures and the seconds played.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_routines.hpp"
#include "game_test_support.hpp"

namespace {

using namespace game_test;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

std::uint32_t gradient(int y) { return 0xFF281300u | static_cast<std::uint32_t>(y - 241); }

// The notice as the platform prints it on a fresh game screen.
ScreenGrab expected_notice() {
    platform::select_screen(platform::create_image(300, 400));
    platform::print_text("Log.txt not present");
    platform::end_text_line();
    platform::print_text("Press key or button to create Log.txt and play");
    platform::end_text_line();
    ScreenGrab grab;
    std::uint64_t generation = 0;
    platform::copy_screen_if_changed(grab.pixels, grab.width, grab.height, generation);
    platform::reset_images();
    return grab;
}

TEST(GameStartup, FirstRunShowsTheNoticeWritesZerosFirstAndTakesTheKey) {
    GameFolder folder;
    Options options = options_for(folder, 3.0);
    options.script.key(1.0, "\x1b");  // taken by the wait: the game must not quit on it
    ScreenGrab notice, after;
    std::string log_before_key;
    options.on_poll =
        all_of({grab_screen_at(0.5, notice), grab_screen_at(2.5, after), [&](double now) {
                    if (now >= 0.5 && now < 1.0 && log_before_key.empty())
                        log_before_key = folder.read_log();
                }});
    Result result = run_game(options);

    EXPECT_FALSE(result.quit_by_game);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(log_before_key, log_line({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(log_before_key.size(), 26u);

    ASSERT_TRUE(notice.taken());
    ScreenGrab expected = expected_notice();
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 300; ++x) differing += notice.at(x, y) != expected.at(x, y);
    EXPECT_EQ(differing, 0) << "the notice covers rows 1 to 3";
    EXPECT_NE(notice.at(0, 32), 0u) << "row 3 starts with the wrapped ' and play'";
    EXPECT_EQ(notice.at(150, 100), 0u) << "nothing below the notice yet";

    EXPECT_EQ(game.wallet, 0);
    EXPECT_EQ(game.wallet_text, "000");
    ASSERT_TRUE(after.taken());
    EXPECT_EQ(after.at(100, 240), kOpaqueBlack) << "the screen was cleared";
    EXPECT_EQ(result.looped.size(), 1u);
    ASSERT_FALSE(result.window_log.empty());
    EXPECT_EQ(result.window_log.front(), "icon");
}

// The theme and the centring wait for the answer: a window closed at the notice never gets
// them, and the theme loops only from the key on.
TEST(GameStartup, FirstRunThemeAndCentringComeAfterTheNotice) {
    {
        GameFolder folder;
        Options options = options_for(folder, 3.0);
        options.script.close_window(1.0);
        Result result = run_game(options);
        EXPECT_FALSE(result.quit_by_game);
        EXPECT_TRUE(result.looped.empty());
        EXPECT_EQ(std::count(result.window_log.begin(), result.window_log.end(), "centre"), 0);
        EXPECT_EQ(folder.read_log(), log_line({0, 0, 0, 0, 0, 0, 0, 0}));
    }
    {
        GameFolder folder;
        Options options = options_for(folder, 3.0);
        options.script.key(1.0, "x");
        double theme_from = -1;
        options.on_poll = [&](double now) {
            if (theme_from < 0 && !platform::looping_sounds().empty()) theme_from = now;
        };
        Result result = run_game(options);
        EXPECT_GE(theme_from, 1.0);
        EXPECT_LT(theme_from, 1.1);
        ASSERT_FALSE(result.window_log.empty());
        EXPECT_EQ(result.window_log.back(), "centre") << "after the game screen's size";
    }
}

struct HeldAtNoticeCase {
    const char* name;
    int button, x, y;
    bool quits;
    int saves;  // seen as the reports of the read-only log
    std::int16_t wallet;
};

// A button that answers the notice and is still down acts in the main loop's first pass: the
// right button quits after a save and waits for its release, the left one over the panel puts
// in a coin, and over a bet button it bets nothing from the empty wallet.
TEST(GameStartup, ButtonHeldFromTheNoticeActsInTheFirstPass) {
    const HeldAtNoticeCase cases[] = {
        {"right button", platform::kRightButton, 80, 200, true, 1, 0},
        {"left over the panel", platform::kLeftButton, 100, 360, false, 1, 1},
        {"left over button 1", platform::kLeftButton, 80, 200, false, 0, 0},
    };
    for (const HeldAtNoticeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder;
        Options options = options_for(folder, 4.0);
        options.script.press(1.0, c.button, c.x, c.y).release(3.0, c.button, c.x, c.y);
        bool locked = false;
        options.on_poll = [&](double now) {
            if (locked || now < 0.5) return;
            fs::permissions(folder.log_path(), fs::perms::owner_read);
            locked = true;
        };
        Result result = run_game(options);
        EXPECT_EQ(result.quit_by_game, c.quits);
        if (c.quits) {
            EXPECT_NEAR(result.ended_at, 3.0, 0.1);
        }
        EXPECT_EQ(count_errors(result, platform::kPermissionDenied), c.saves);
        EXPECT_EQ(game.wallet, c.wallet);
        EXPECT_EQ(game.coins_played, 0);
        EXPECT_EQ(count_tones(result, 880), c.wallet);
        EXPECT_EQ(folder.read_log(), log_line({0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST(GameStartup, PlaySettingsStartFreshWhateverTheLogHolds) {
    GameFolder folder;
    folder.write_log(log_line({812, 530, 0, 84, 0, 44, -216, 975}));
    Result result = run_game(options_for(folder, 0.5));
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(game.speed_factor, 1);
    EXPECT_EQ(game.frames_per_second, 40);
    EXPECT_EQ(game.repeat_bet, "off");
    EXPECT_EQ(game.bet_rotation, "off");
    EXPECT_EQ(game.stop_clicks, "on");
    EXPECT_EQ(game.bet_size, 0);
    EXPECT_EQ(game.rotation_index, 0);
    EXPECT_EQ(game.coins_played, 812);
    EXPECT_EQ(game.coins_won, 530);
    EXPECT_EQ(game.wallet, -216);
    EXPECT_EQ(game.seconds_played, 975) << "no tick before play begins";
    EXPECT_EQ(game.wallet_text, "-216");
    bool titled = false;
    for (const std::string& entry : result.window_log)
        titled = titled || entry == "title Vantor 9062 Slot Machine";
    EXPECT_TRUE(titled);
}

TEST(GameStartup, StopTablesAndStripData) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 0, 0}));
    run_game(options_for(folder, 0.2));
    const std::int16_t reel1[23] = {4, 1, 4, 2, 3, 1, 2, 4, 3, 2, 4, 1,
                                    5, 3, 4, 2, 1, 4, 3, 4, 1, 5, 4};
    for (int i = 0; i <= 22; ++i) EXPECT_EQ(game.reel_stop_table(1)(i), reel1[i]) << i;
    for (int reel = 1; reel <= 3; ++reel) {
        EXPECT_EQ(game.reel_stop_table(reel)(22), game.reel_stop_table(reel)(0));
        EXPECT_EQ(game.reel_stop_table(reel)(0), 4);
        EXPECT_EQ(game.reel_stop_table(reel)(21), 5);
    }
    EXPECT_EQ(std::string(reel_strip_data).size(), 446u);
}

// The per-reel tables are checked like the others: a reel outside 1 to 3 raises 9 at each of
// the position, the stop table and the result, and reel 1's tables stand in for it.
TEST(GameStartup, ReelOutsideOneToThreeIsOutOfRange) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 8, 0, 0, 0, 0}));
    run_game(options_for(folder, 0.2));
    const std::int16_t reel1_at_8 = game.reel_stop_table(1)(20);
    for (int reel : {0, 4}) {
        game.reel_result(1) = 0;
        read_pay_line(reel);
        std::vector<int> codes;
        for (const auto& error : platform::take_pending_errors()) codes.push_back(error.code);
        EXPECT_EQ(codes, std::vector<int>(3, platform::kSubscriptOutOfRange)) << "reel " << reel;
        EXPECT_EQ(game.reel_result(1), reel1_at_8) << "reel " << reel;
    }
}

struct ReelCase {
    std::int16_t position[3];
    int symbol[3];
};

// Rest positions put the right entry whole on each pay line: what the window shows is
// compared with the symbol picture drawn over black.
TEST(GameStartup, LoggedPositionsShowTheirSymbolsWhole) {
    const ReelCase cases[] = {
        {{0, 4, 8}, {4, 5, 2}},     // orange, cherry, bell
        {{40, 48, 84}, {5, 4, 1}},  // cherry, orange, bar
        {{86, 7, 1}, {1, 5, 4}},    // snapped to 84, 4 and 0
    };
    for (const ReelCase& c : cases) {
        GameFolder folder;
        folder.write_log(log_line({0, 0, 0, c.position[0], c.position[1], c.position[2], 5, 0}));
        ScreenGrab grab;
        Options options = options_for(folder, 0.5);
        options.on_poll = grab_screen_at(0.2, grab);
        Result result = run_game(options);
        ASSERT_TRUE(grab.taken());
        EXPECT_TRUE(result.errors.empty());
        for (int reel = 1; reel <= 3; ++reel) {
            EXPECT_EQ(symbol_in_grab(reel, grab), c.symbol[reel - 1])
                << "reel " << reel << " at " << c.position[reel - 1];
            EXPECT_EQ(game.reel_position(reel) % 4, 0);
        }
    }
}

// 88 is the empty slot after the last frame: the window keeps the cabinet's gradient. 92 and
// -4 lie outside the bank: error 9, and frame 0 (orange whole) is shown.
TEST(GameStartup, PositionsOutsideTheStripAtPlacement) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 88, 92, -4, 5, 0}));
    ScreenGrab grab;
    Options options = options_for(folder, 0.5);
    options.on_poll = grab_screen_at(0.2, grab);
    Result result = run_game(options);
    ASSERT_TRUE(grab.taken());
    EXPECT_EQ(count_errors(result, platform::kSubscriptOutOfRange), 2);
    EXPECT_EQ(grab.at(100, 290), gradient(290));
    EXPECT_EQ(grab.at(125, 323), gradient(323));
    EXPECT_EQ(symbol_in_grab(2, grab), 4);
    EXPECT_EQ(symbol_in_grab(3, grab), 4);
}

TEST(GameStartup, CabinetPixelsAtTheNamedPoints) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 0, 0}));
    ScreenGrab grab;
    Options options = options_for(folder, 0.5);
    options.on_poll = grab_screen_at(0.2, grab);
    run_game(options);
    ASSERT_TRUE(grab.taken());

    // Logo backdrop: white inside the oval, nothing beside or below it.
    EXPECT_EQ(grab.at(52, 18), kWhite);
    EXPECT_EQ(grab.at(247, 18), kWhite);
    EXPECT_EQ(grab.at(150, 37), kWhite);
    EXPECT_EQ(grab.at(100, 39), 0u);
    EXPECT_EQ(grab.at(150, 39), 0u);
    // Gradient rows from x 50 to 249; row 240 untouched.
    for (int y : {241, 320, 399}) {
        EXPECT_EQ(grab.at(50, y), gradient(y)) << y;
        EXPECT_EQ(grab.at(249, y), gradient(y)) << y;
    }
    EXPECT_EQ(grab.at(100, 240), 0u);
    // Wallet panel: white box to column 250, the printed strip of " WALLET:000 ".
    for (auto [x, y] : {std::pair{50, 345},
                        {250, 345},
                        {250, 374},
                        {50, 374},
                        {103, 360},
                        {200, 360},
                        {150, 351},
                        {150, 368}})
        EXPECT_EQ(grab.at(x, y), kWhite) << x << "," << y;
    EXPECT_EQ(grab.at(104, 352), kOpaqueBlack);
    EXPECT_EQ(grab.at(199, 367), kOpaqueBlack);
    EXPECT_EQ(grab.at(50, 344), gradient(344));
    EXPECT_EQ(grab.at(50, 375), gradient(375));
    // Reel borders: 64 pixels long on the first column outside each window.
    for (int x : {93, 126, 133, 166, 173, 206}) {
        EXPECT_EQ(grab.at(x, 260), kWhite) << x;
        EXPECT_EQ(grab.at(x, 323), kWhite) << x;
        EXPECT_EQ(grab.at(x, 259), gradient(259)) << x;
        EXPECT_EQ(grab.at(x, 324), gradient(324)) << x;
    }
    EXPECT_EQ(game.reel_origin_x, 94);
    EXPECT_EQ(game.reel_origin_y, 260);
}

struct WalletTextCase {
    std::int16_t wallet;
    const char* text;
};

TEST(GameStartup, WalletTextPadding) {
    const WalletTextCase cases[] = {{7, "007"},  {42, "042"},  {1234, "1234"},    {32767, "32767"},
                                    {-5, "0-5"}, {-42, "-42"}, {-32768, "-32768"}};
    for (const WalletTextCase& c : cases) {
        GameFolder folder;
        folder.write_log(log_line({0, 0, 0, 0, 0, 0, c.wallet, 0}));
        run_game(options_for(folder, 0.1));
        EXPECT_EQ(game.wallet_text, c.text);
    }
}

struct DamagedLogCase {
    const char* name;
    std::string text;
    int error;  // reported once per read, so twice; 0 for none
    std::vector<long> values;
};

TEST(GameStartup, DamagedLogsAreReadAsFarAsTheyGo) {
    const DamagedLogCase cases[] = {
        {"seven numbers", " 1  2  0  4  8  12  100 \r\n", 62, {1, 2, 0, 4, 8, 12, 100, 0}},
        {"wallet overflows", " 1  2  0  4  8  12  40000  360 \r\n", 6, {1, 2, 0, 4, 8, 12, 0, 0}},
        {"halves to even", " 1  3.5  0  4  8  12  2.5  360 \r\n", 0, {1, 4, 0, 4, 8, 12, 2, 360}},
        {"trailing letters",
         " 1  12abc  0  4  8  12  100  360 \r\n",
         0,
         {1, 12, 0, 4, 8, 12, 100, 360}},
        {"leading letter", " 1  x  0  4  8  12  100  360 \r\n", 0, {1, 0, 0, 4, 8, 12, 100, 360}},
        {"commas", "1,2,0,4,8,12,100,360", 0, {1, 2, 0, 4, 8, 12, 100, 360}},
        {"several lines", "1\r\n2\r\n0\n4\n8\n12\n100\n360\n", 0, {1, 2, 0, 4, 8, 12, 100, 360}},
        {"empty file", "", 62, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const DamagedLogCase& c : cases) {
        GameFolder folder;
        folder.write_log(c.text);
        Result result = run_game(options_for(folder, 0.5));
        SCOPED_TRACE(c.name);
        EXPECT_EQ(result.errors.size(), c.error ? 2u : 0u);
        if (c.error) {
            EXPECT_EQ(count_errors(result, c.error), 2);
        }
        std::vector<long> read = {
            game.coins_played,     game.coins_won,        game.log_reserved, game.reel_position(1),
            game.reel_position(2), game.reel_position(3), game.wallet,       game.seconds_played};
        EXPECT_EQ(read, c.values);
        EXPECT_EQ(folder.read_log(), c.text) << "reading never writes the log";
    }
}

// Without its Off picture, button 2 is reported during the cabinet and at every pass; without
// its On picture only when a bet of 2 is taken.
TEST(GameStartup, MissingButtonPicturesReportAtEveryDrawing) {
    {
        GameFolder folder({"Button2Off.png"});
        folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
        Result result = run_game(options_for(folder, 1.0));
        int invalid = count_errors(result, platform::kInvalidHandle);
        EXPECT_EQ(invalid, static_cast<int>(result.errors.size()));
        EXPECT_GE(invalid, 35) << "one for the cabinet and one per pass at 40 passes a second";
        EXPECT_LE(invalid, 45);
    }
    {
        GameFolder folder({"Button2On.png"});
        folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 0}));
        Options options = options_for(folder, 8.0);
        options.script.click(1.0, 150, 200);
        Result result = run_game(options);
        EXPECT_EQ(count_errors(result, platform::kInvalidHandle), 1);
        EXPECT_EQ(game.bet_size, 2);
    }
}

TEST(GameStartup, MissingSymbolPictureLeavesItsEntriesBlack) {
    GameFolder folder({"bar.png", "Theme.ogg"});
    folder.write_log(log_line({0, 0, 0, 84, 84, 84, 10, 0}));
    ScreenGrab grab;
    Options options = options_for(folder, 0.5);
    options.on_poll = grab_screen_at(0.2, grab);
    Result result = run_game(options);
    EXPECT_EQ(count_errors(result, platform::kInvalidHandle), 18) << "one per bar entry";
    EXPECT_EQ(result.errors.size(), 18u) << "a missing theme is silent";
    EXPECT_EQ(game.reel_stop_table(1)(1), 1) << "the bar code is still stored";
    ASSERT_TRUE(grab.taken());
    for (int reel = 1; reel <= 3; ++reel)
        EXPECT_EQ(grab.rgb(94 + 40 * (reel - 1) + 16, 291), 0u) << "bar stop stays black";
    EXPECT_TRUE(result.looped.empty() || result.looped.front() <= 0);
}

// Ten seconds in the main loop, then Esc: the saved play time has grown by about ten.
TEST(GameStartup, SecondsAreCountedDuringPlay) {
    GameFolder folder;
    folder.write_log(log_line({0, 0, 0, 0, 0, 0, 10, 100}));
    Options options = options_for(folder, 30.0);
    options.script.key(10.5, "\x1b");
    Result result = run_game(options);
    EXPECT_TRUE(result.quit_by_game);
    std::vector<long> logged = log_numbers(folder.read_log());
    ASSERT_EQ(logged.size(), 8u);
    EXPECT_GE(logged[7], 109);
    EXPECT_LE(logged[7], 111);
}

// A read-only log is respected: each save reports 70 (and 52 for its first number), the file
// keeps its bytes, nothing is left beside it, and the game goes on with the new wallet.
TEST(GameStartup, ReadOnlyLogIsKeptAndTheGameGoesOn) {
    GameFolder folder;
    const std::string line = log_line({0, 0, 0, 0, 0, 0, 10, 100});
    folder.write_log(line);
    fs::permissions(folder.log_path(), fs::perms::owner_read | fs::perms::group_read);
    Options options = options_for(folder, 3.0);
    options.script.key(0.5, "c").click(1.0, 100, 360);
    Result result = run_game(options);
    std::vector<int> codes;
    for (const auto& error : result.errors) codes.push_back(error.code);
    EXPECT_EQ(codes,
              (std::vector<int>{platform::kPermissionDenied, platform::kBadFileNameOrNumber,
                                platform::kPermissionDenied, platform::kBadFileNameOrNumber}));
    EXPECT_FALSE(result.quit_by_game);
    EXPECT_EQ(game.wallet, 111);
    EXPECT_EQ(game.wallet_text, "111");
    EXPECT_EQ(folder.read_log(), line);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path)) files += entry.exists();
    EXPECT_EQ(files, static_cast<int>(asset_files().size()) + 1) << "no temporary file left";
}

// A rewrite of the log cut off by a kill leaves its temporary file; the next start removes
// it, but not one that another running copy holds locked, nor other files of similar names.
TEST(GameStartup, StartRemovesTheRewritesAKilledRunLeft) {
    GameFolder folder;
    const std::string line = log_line({0, 0, 0, 0, 0, 0, 10, 100});
    folder.write_log(line);
    for (const char* name :
         {".Log.txt.k1Ll3d", ".Log.txt.Live01", ".Log.txt.bak", "Log.txt.k1Ll3d"})
        std::ofstream(folder.path / name) << line;
    int live = open((folder.path / ".Log.txt.Live01").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    Result result = run_game(options_for(folder, 0.5));
    close(live);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_FALSE(fs::exists(folder.path / ".Log.txt.k1Ll3d"));
    EXPECT_TRUE(fs::exists(folder.path / ".Log.txt.Live01"));
    EXPECT_TRUE(fs::exists(folder.path / ".Log.txt.bak"));
    EXPECT_TRUE(fs::exists(folder.path / "Log.txt.k1Ll3d"));
    EXPECT_EQ(folder.read_log(), line);
}

TEST(GameStartup, ClosingTheWindowSavesNothing) {
    GameFolder folder;
    const std::string line = log_line({0, 0, 0, 0, 0, 0, 10, 100});
    folder.write_log(line);
    run_game(options_for(folder, 10.5));
    EXPECT_GE(game.seconds_played, 109);
    EXPECT_EQ(folder.read_log(), line);
}

}  // namespace
