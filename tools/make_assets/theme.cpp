// theme.cpp -- the theme's score, its mix and its Vorbis encoding.
//
// 16 bars of 4/4 at 120 beats a minute: exactly 32 s, 88,200 samples a bar, so the loop is
// a whole number of bars and the beat runs on across the join.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "synth.hpp"

namespace assets {
namespace {

constexpr std::size_t kBar = 88200;
constexpr std::size_t kEighth = kBar / 8;
constexpr int kBars = 16;

int parse_pitch(const std::string& name) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int pitch = kSteps[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') ++pitch, ++i;
    if (name[i] == 'b') --pitch, ++i;
    return pitch + 12 * (std::stoi(name.substr(i)) + 1);
}

// One bar of a part: eight eighth-note slots, a pitch name, "-" to hold, "." for a rest.
struct Slot {
    int midi;  // -1 for rest, -2 for hold
};

std::vector<Slot> parse_bars(const std::vector<std::string>& bars) {
    std::vector<Slot> slots;
    for (const std::string& bar : bars) {
        std::istringstream words(bar);
        std::string w;
        while (words >> w) slots.push_back({w == "." ? -1 : w == "-" ? -2 : parse_pitch(w)});
    }
    return slots;
}

using Voice = void (*)(LoopMixer&, const Note&);

// Plays a part of eighth-note slots: each pitch lasts until the next slot that is not a hold.
void play_part(LoopMixer& mix, const std::vector<Slot>& slots, Voice voice, float velocity,
               float pan, int transpose) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].midi < 0) continue;
        std::size_t length = 1;
        while (i + length < slots.size() && slots[i + length].midi == -2) ++length;
        float accent = i % 8 == 0 ? 1.1f : i % 2 == 0 ? 1.0f : 0.88f;
        voice(mix, {i * kEighth, length * kEighth - kEighth / 8,
                    note_frequency(slots[i].midi + transpose), velocity * accent, pan});
    }
}

const std::vector<std::string> kMelody = {
    "C5 . E5 G5 - . E5 G5",  "A5 - G5 E5 - . C5 D5",  "F5 . A5 C6 - A5 F5 A5",
    "G5 - - . B4 D5 F5 G5",  "C5 . E5 G5 - . E5 G5",  "A5 - C6 A5 - G5 E5 C5",
    "D5 . F5 A5 - G5 F5 D5", "G5 - F5 E5 D5 - B4 .",  "A5 . A5 G5 F5 . C5 F5",
    "G5 . G5 F5 E5 . D5 B4", "E5 . G5 B5 - A5 G5 E5", "A5 - - - C6 - A5 .",
    "F5 . A5 F5 D5 . F5 A5", "G5 . B5 G5 D5 . F5 G5", "E5 G5 C6 - - . G5 E5",
    "D5 - B4 - G4 . B4 D5"};

// The chord of each bar: its root for the bass and its three tones for the stabs.
struct Chord {
    const char* root;
    const char* tones[3];
};
const Chord kChords[kBars] = {
    {"C2", {"E4", "G4", "C5"}}, {"A1", {"E4", "A4", "C5"}}, {"F1", {"F4", "A4", "C5"}},
    {"G1", {"D4", "G4", "B4"}}, {"C2", {"E4", "G4", "C5"}}, {"A1", {"E4", "A4", "C5"}},
    {"D2", {"D4", "F4", "A4"}}, {"G1", {"D4", "G4", "B4"}}, {"F1", {"F4", "A4", "C5"}},
    {"G1", {"D4", "G4", "B4"}}, {"E2", {"E4", "G4", "B4"}}, {"A1", {"E4", "A4", "C5"}},
    {"D2", {"D4", "F4", "A4"}}, {"G1", {"D4", "G4", "B4"}}, {"C2", {"E4", "G4", "C5"}},
    {"G1", {"D4", "G4", "B4"}}};

void play_bass_line(LoopMixer& mix) {
    // Root, fifth, octave, fifth: the bounce of a fruit machine's tune.
    const int pattern[] = {0, 7, 12, 7};
    for (int bar = 0; bar < kBars; ++bar) {
        int root = parse_pitch(kChords[bar].root);
        for (int beat = 0; beat < 4; ++beat) {
            int pitch = root + pattern[beat];
            if (bar % 4 == 3 && beat == 3) pitch = root + 10;  // a lead-in to the next phrase
            play_bass(mix, {std::size_t(bar) * kBar + std::size_t(beat) * 2 * kEighth,
                            kEighth * 2 - kEighth / 4, note_frequency(pitch), 0.42f, 0.0f});
        }
    }
}

void play_stabs(LoopMixer& mix) {
    for (int bar = 0; bar < kBars; ++bar)
        for (int beat = 0; beat < 4; ++beat)
            for (int t = 0; t < 3; ++t)
                play_stab(mix,
                          {std::size_t(bar) * kBar + std::size_t(beat * 2 + 1) * kEighth,
                           kEighth / 2, note_frequency(parse_pitch(kChords[bar].tones[t])), 0.12f,
                           t == 0   ? -0.45f
                           : t == 1 ? 0.0f
                                    : 0.45f});
}

// Music-box sixteenths over the second half, climbing the chord.
void play_chimes(LoopMixer& mix) {
    const int order[] = {0, 1, 2, 1};
    for (int bar = 8; bar < kBars; ++bar)
        for (int step = 0; step < 16; ++step) {
            int tone = parse_pitch(kChords[bar].tones[order[step % 4]]) + 12 + (step >= 8 ? 12 : 0);
            std::size_t at = std::size_t(bar) * kBar + std::size_t(step) * kBar / 16;
            play_chime(mix,
                       {at, kEighth / 2, note_frequency(tone), 0.08f, step % 2 ? 0.5f : -0.5f});
        }
}

void play_drums(LoopMixer& mix) {
    for (int bar = 0; bar < kBars; ++bar) {
        std::size_t start = std::size_t(bar) * kBar;
        bool fill = bar % 8 == 7;
        for (int beat = 0; beat < 4; ++beat) {
            std::size_t at = start + std::size_t(beat) * 2 * kEighth;
            if (beat % 2 == 0) play_kick(mix, at, 0.85f);
            if (beat % 2 == 1 && !(fill && beat == 3)) play_snare(mix, at, 0.45f);
        }
        if (bar % 2 == 1) play_kick(mix, start + 7 * kEighth, 0.6f);
        for (int e = 0; e < 8; ++e) {
            bool open = bar % 4 == 3 && e == 7 && !fill;
            play_hat(mix, start + std::size_t(e) * kEighth, e % 2 ? 0.55f : 0.85f, open);
        }
        if (fill)
            for (int s = 0; s < 4; ++s)
                play_snare(mix, start + 6 * kEighth + std::size_t(s) * kEighth / 2,
                           0.3f + 0.08f * float(s));
    }
}

void add_into(Loop& out, const Loop& in, float gain) {
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        out.left[i] += in.left[i] * gain;
        out.right[i] += in.right[i] * gain;
    }
}

void normalise(Loop& loop, float peak) {
    float highest = 1e-6f;
    for (std::size_t i = 0; i < loop.left.size(); ++i)
        highest = std::max({highest, std::fabs(loop.left[i]), std::fabs(loop.right[i])});
    for (std::size_t i = 0; i < loop.left.size(); ++i) {
        loop.left[i] *= peak / highest;
        loop.right[i] *= peak / highest;
    }
}

// Every note starts on the sixteenth-note grid, and the first downbeat hits hard. The file
// starts a thirty-second note earlier, between two grid points, so the join of its end and
// its start falls where nothing begins and the tune simply runs on across it.
void start_before_downbeat(Loop& loop) {
    const std::size_t lead = kBar / 32;
    for (std::vector<float>* channel : {&loop.left, &loop.right})
        std::rotate(channel->begin(), channel->end() - long(lead), channel->end());
}

}  // namespace

Loop compose_theme() {
    const std::size_t frames = kBar * kBars;
    LoopMixer lead(frames);
    std::vector<Slot> melody = parse_bars(kMelody);
    play_part(lead, melody, play_lead, 0.30f, 0.1f, 0);
    std::vector<Slot> second_half(melody.begin() + 64, melody.end());
    second_half.insert(second_half.begin(), 64, Slot{-1});
    play_part(lead, second_half, play_lead, 0.10f, -0.3f, -12);  // octave double, bars 9 to 16

    LoopMixer band(frames);
    play_bass_line(band);
    play_stabs(band);
    play_chimes(band);
    LoopMixer drums(frames);
    play_drums(drums);

    Loop out = drums.loop();
    add_into(out, band.loop(), 1.0f);
    add_into(out, lead.loop(), 1.0f);
    add_echo(lead.loop(), out, kEighth * 3, kEighth * 4, 0.35f, 0.22f);
    Loop send = lead.loop();
    add_into(send, band.loop(), 0.6f);
    add_reverb(send, out, 0.35f);
    normalise(out, 0.88f);
    start_before_downbeat(out);
    return out;
}

bool encode_vorbis(const Loop& loop, const std::string& path, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kSampleRate, quality) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Vantor 9062 Theme");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 9062);  // a fixed serial number keeps the file the same

    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out != nullptr;
    ogg_page page;
    auto write_page = [&] {
        if (!out) return;
        ok = std::fwrite(page.header, 1, std::size_t(page.header_len), out) ==
                 std::size_t(page.header_len) &&
             ok;
        ok = std::fwrite(page.body, 1, std::size_t(page.body_len), out) ==
                 std::size_t(page.body_len) &&
             ok;
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page) != 0) write_page();

    const std::size_t chunk = 4096;
    for (std::size_t at = 0;; at += chunk) {
        std::size_t n = at < loop.left.size() ? std::min(chunk, loop.left.size() - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            std::copy_n(loop.left.begin() + long(at), n, buffer[0]);
            std::copy_n(loop.right.begin() + long(at), n, buffer[1]);
        }
        vorbis_analysis_wrote(&dsp, int(n));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) write_page();
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) write_page();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (out) ok = std::fclose(out) == 0 && ok;
    return ok;
}

bool write_theme(const std::string& path) { return encode_vorbis(compose_theme(), path, 0.1f); }

}  // namespace assets
