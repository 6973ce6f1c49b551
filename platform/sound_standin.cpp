// sound_standin.cpp -- stand-in for the sound engine until it is merged: records tones.
#include <mutex>

#include "backend.hpp"
#include "events.hpp"
#include "sound.hpp"

namespace platform {
namespace {

// One mutex guards the output choice, the started flag and the tone list. play_tone adds to the
// list only while the engine is started with Recorded output, and recorded_tones returns a copy.
std::mutex sound_mutex;
SoundOutput output = SoundOutput::Off;
bool started = false;
std::vector<ToneRecord> tones;

}  // namespace

void start_sound_engine(SoundOutput chosen) {
    std::lock_guard lock(sound_mutex);
    output = chosen;
    started = true;
    tones.clear();
}

// Keeps the tones, so they can still be read after the shutdown; the next start clears them.
void shut_down_sound_engine() {
    std::lock_guard lock(sound_mutex);
    started = false;
}

bool sound_is_on() {
    std::lock_guard lock(sound_mutex);
    return started && output != SoundOutput::Off;
}

void play_tone(double frequency, double ticks, std::source_location) {
    {
        // The lock ends before statement_boundary, so anything run from there can call these
        // functions without locking the mutex twice.
        std::lock_guard lock(sound_mutex);
        if (started && output == SoundOutput::Recorded)
            tones.push_back({frequency, ticks, backend().monotonic_now()});
    }
    statement_boundary();
}

void sound_beep() { play_tone(900, 5); }

// Gives -1 even while sound_is_on is true.
SoundHandle open_sound(const std::string&, const std::string&) { return kNoSound; }
void loop_sound(SoundHandle) {}

std::vector<ToneRecord> recorded_tones() {
    std::lock_guard lock(sound_mutex);
    return tones;
}

std::vector<SoundHandle> looping_sounds() { return {}; }

}  // namespace platform
