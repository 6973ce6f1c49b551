// sound.hpp -- the theme loop, tones and the beep.
//
// Sound failures are silent: without a device, opening gives -1 and tones return at once.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

namespace platform {

using SoundHandle = std::int32_t;
constexpr SoundHandle kNoSound = -1;

// Reads the whole file into memory and checks that it decodes (Ogg Vorbis). A handle of 1
// or more; -1 for a missing, unreadable or undecodable file or when the sound is off.
// "VOL,SYNC" is the requirement text the game passes; it needs nothing else.
SoundHandle open_sound(const std::string& file_name, const std::string& requirements);

// Plays a sound over and over until the program ends; a handle of 0 or less does nothing.
void loop_sound(SoundHandle sound);

// A triangle wave of `frequency` Hz for ticks / 18.2 s, queued behind the tones still
// playing. Returns after max(0, 95 % of the queued tone time − 250 ms), in whole ms. A
// frequency outside 37 to 32767 Hz or a negative length raises error 5.
void play_tone(double frequency, double ticks,
               std::source_location where = std::source_location::current());

// 900 Hz for 5 ticks through the same queue.
void sound_beep();

// ---- Runtime side ----

enum class SoundOutput {
    Device,    // the default output device; when it cannot start, the sound is off
    Off,       // no sound at all: opening gives -1, tones return at once
    Recorded,  // no device, but sounds open and tones are recorded (headless tests)
};
void start_sound_engine(SoundOutput output);
void shut_down_sound_engine();
bool sound_is_on();

// Every tone asked for since the engine started, oldest first (SoundOutput::Recorded only).
struct ToneRecord {
    double frequency = 0;
    double ticks = 0;
    double at = 0;  // monotonic seconds when it was asked for
};
std::vector<ToneRecord> recorded_tones();
// The sounds that loop_sound has started (their handles).
std::vector<SoundHandle> looping_sounds();

}  // namespace platform
