// sound_test_support.hpp -- Ogg Vorbis test sounds made on the spot, pitch measurement, and a
// clock on which a tone's wait shows as time passed.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.hpp"

namespace sound_test {

// Encodes `frames` frames given by sample(frame, channel) as an Ogg Vorbis stream.
inline std::vector<unsigned char> encode_ogg(int rate, int channels, long frames,
                                             const std::function<float(long, int)>& sample) {
    std::vector<unsigned char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.6f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet packet;
    auto append_page = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) append_page();

    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append_page();
            }
        }
    };
    constexpr long kChunk = 1024;
    for (long start = 0; start < frames; start += kChunk) {
        long count = std::min(kChunk, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (long i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = sample(start + i, c);
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append_page();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A sine of `hertz` at `amplitude` on every channel, `frames` long.
inline std::vector<unsigned char> sine_ogg(int rate, int channels, long frames, double hertz,
                                           float amplitude = 0.5f) {
    return encode_ogg(rate, channels, frames, [=](long frame, int) {
        return amplitude * static_cast<float>(std::sin(2 * M_PI * hertz * frame / rate));
    });
}

inline void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The rising zero crossings of a signal, each at its interpolated fractional position.
inline std::vector<double> rising_crossings(const std::vector<float>& signal) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < signal.size(); ++i) {
        if (signal[i - 1] < 0 && signal[i] >= 0) {
            double t = signal[i - 1] / (signal[i - 1] - signal[i]);
            crossings.push_back(static_cast<double>(i - 1) + t);
        }
    }
    return crossings;
}

// The frequency of a periodic signal from its first and last rising zero crossings.
inline double measured_frequency(const std::vector<float>& signal, int rate) {
    auto crossings = rising_crossings(signal);
    if (crossings.size() < 2) return 0;
    double periods = static_cast<double>(crossings.size() - 1);
    return periods * rate / (crossings.back() - crossings.front());
}

// One channel of interleaved stereo, from `first` for `count` frames (to the end when < 0).
inline std::vector<float> channel(const std::vector<float>& stereo, int which, long first = 0,
                                  long count = -1) {
    long frames = static_cast<long>(stereo.size() / 2);
    long last = count < 0 ? frames : std::min(frames, first + count);
    std::vector<float> out;
    for (long f = first; f < last; ++f) out.push_back(stereo[2 * f + which]);
    return out;
}

// The first and one past the last frame whose left sample is not silent.
inline std::pair<long, long> sounding_span(const std::vector<float>& stereo,
                                           float threshold = 1e-6f) {
    long frames = static_cast<long>(stereo.size() / 2);
    long first = -1, last = -1;
    for (long f = 0; f < frames; ++f) {
        if (std::fabs(stereo[2 * f]) > threshold) {
            if (first < 0) first = f;
            last = f + 1;
        }
    }
    return {first, last};
}

// A clock that only sleeping moves.
class VirtualClock final : public platform::WindowlessBackend {
   public:
    explicit VirtualClock(double start) : now(start) {}
    double now;
    double monotonic_now() override { return now; }
    double time_of_day_now() override { return now; }
    void sleep_until(double deadline) override { now = std::max(now, deadline); }
};

}  // namespace sound_test
