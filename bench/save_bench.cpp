// save_bench.cpp -- how long writing the play log's line takes: open for output, eight
// numbers, the line end and the close that syncs and renames the file into place.
//
// Runs in a temporary folder (under $TMPDIR, else /tmp; give a folder as the first argument
// to measure another file system) and prints mean, median and 99th percentile.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/files.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUps = 20;
constexpr int kSaves = 2000;

void save_play_log(const std::string& path, std::int32_t seconds) {
    const std::int32_t fields[8] = {812, 530, 0, 84, 0, 44, -216, seconds};
    platform::open_file(path, platform::FileMode::Output, 1);
    for (std::int32_t value : fields) platform::print_to_file(1, value);
    platform::end_file_line(1);
    platform::close_file(1);
}

double percentile(const std::vector<double>& sorted, double fraction) {
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

}  // namespace

int main(int argc, char** argv) {
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    std::string pattern = (base / "save_bench.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("save_bench: mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    const std::string log = (folder / "Log.txt").string();

    for (int i = 0; i < kWarmUps; ++i) save_play_log(log, i);
    std::vector<double> micros;
    micros.reserve(kSaves);
    for (int i = 0; i < kSaves; ++i) {
        auto start = std::chrono::steady_clock::now();
        save_play_log(log, i);
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::size_t errors = platform::take_pending_errors().size();
    fs::remove_all(folder);
    if (errors != 0) {
        std::fprintf(stderr, "save_bench: %zu saves failed\n", errors);
        return 1;
    }

    std::sort(micros.begin(), micros.end());
    double mean = std::accumulate(micros.begin(), micros.end(), 0.0) / kSaves;
    std::printf("save_log (%d saves in %s): mean %.1f us, median %.1f us, p99 %.1f us\n", kSaves,
                base.c_str(), mean, percentile(micros, 0.5), percentile(micros, 0.99));
    return 0;
}
