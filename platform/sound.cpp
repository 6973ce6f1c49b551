// sound.cpp -- the sound engine: opening and looping sounds, tones, the beep.
#include "sound.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "backend.hpp"
#include "errors.hpp"
#include "events.hpp"
#include "mixer.hpp"
#include "sound_device.hpp"
#include "timing.hpp"

namespace platform {
namespace {

constexpr double kTicksPerSecond = 18.2;
constexpr double kLowestFrequency = 37;
constexpr double kHighestFrequency = 32767;
constexpr double kBeepFrequency = 900;
constexpr double kBeepTicks = 5;
// A tone holds the caller for this share of the queued tone time, less the lead below.
constexpr double kWaitShare = 0.95;
constexpr double kWaitLead = 0.25;

struct Engine {
    std::mutex mutex;
    SoundOutput output = SoundOutput::Off;
    AudioDeviceOpener opener = nullptr;
    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<Mixer> mixer;
    std::vector<std::unique_ptr<LoopedStream>> sounds;  // handle n is sounds[n - 1]
    std::vector<SoundHandle> looped;                    // in the order they started
    std::vector<ToneRecord> tones;
    double queue_end = 0;  // monotonic time at which the queued tones have all played
};

// Never destroyed: a device thread still running while the process exits keeps valid memory.
Engine& engine() {
    static Engine& instance = *new Engine;
    return instance;
}

bool is_on(const Engine& e) { return e.output != SoundOutput::Off; }

std::vector<unsigned char> read_whole_file(const std::string& file_name) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(file_name.c_str(), "rb");
    if (file == nullptr) return bytes;
    unsigned char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file) != 0) bytes.clear();  // a folder, or a read that failed
    std::fclose(file);
    return bytes;
}

// Opens the device and starts the mixer on it; false leaves the sound off.
bool start_device(Engine& e) {
    if (e.opener == nullptr) return false;
    e.device = e.opener();
    if (!e.device) return false;
    e.mixer = std::make_unique<Mixer>(e.device->sample_rate());
    e.device->start(*e.mixer);
    return true;
}

void stop_device(Engine& e) {
    if (!e.device) return;
    e.device->close();
    e.device.reset();
    e.mixer.reset();  // before the streams it plays
}

// Queues a tone and gives the time the caller waits for it, in whole milliseconds.
double queue_tone(Engine& e, double frequency, double ticks) {
    double seconds = ticks / kTicksPerSecond;
    double now = backend().monotonic_now();
    if (e.output == SoundOutput::Recorded) e.tones.push_back({frequency, ticks, now});
    if (e.mixer) e.mixer->queue_tone(frequency, seconds);  // a full queue drops the tone
    e.queue_end = std::max(e.queue_end, now) + seconds;
    double wait = kWaitShare * (e.queue_end - now) - kWaitLead;
    return wait > 0 ? std::floor(wait * 1000) / 1000 : 0;
}

}  // namespace

void install_audio_device_opener(AudioDeviceOpener opener) {
    std::lock_guard lock(engine().mutex);
    engine().opener = opener;
}

int sound_output_rate() {
    std::lock_guard lock(engine().mutex);
    return engine().mixer ? engine().mixer->output_rate() : 0;
}

void start_sound_engine(SoundOutput output) {
    shut_down_sound_engine();
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    e.tones.clear();
    e.looped.clear();
    e.queue_end = 0;
    e.output = output;
    if (output == SoundOutput::Device && !start_device(e)) e.output = SoundOutput::Off;
}

void shut_down_sound_engine() {
    Engine& e = engine();
    std::lock_guard lock(e.mutex);
    stop_device(e);
    e.sounds.clear();
    e.output = SoundOutput::Off;
}

bool sound_is_on() {
    std::lock_guard lock(engine().mutex);
    return is_on(engine());
}

std::vector<ToneRecord> recorded_tones() {
    std::lock_guard lock(engine().mutex);
    return engine().tones;
}

std::vector<SoundHandle> looping_sounds() {
    std::lock_guard lock(engine().mutex);
    return engine().looped;
}

SoundHandle open_sound(const std::string& file_name, const std::string& /*requirements*/) {
    SoundHandle handle = kNoSound;
    {
        Engine& e = engine();
        std::lock_guard lock(e.mutex);
        if (is_on(e)) {
            auto stream = LoopedStream::open(read_whole_file(file_name));
            if (stream) {
                e.sounds.push_back(std::move(stream));
                handle = static_cast<SoundHandle>(e.sounds.size());
            }
        }
    }
    statement_boundary();
    return handle;
}

void loop_sound(SoundHandle sound) {
    if (sound > 0) {
        Engine& e = engine();
        std::lock_guard lock(e.mutex);
        auto index = static_cast<std::size_t>(sound - 1);
        bool started = std::find(e.looped.begin(), e.looped.end(), sound) != e.looped.end();
        // A handle that names no sound plays nothing, like every other sound failure.
        if (index < e.sounds.size() && !started) {
            e.looped.push_back(sound);
            if (e.mixer) e.mixer->loop(e.sounds[index].get());
        }
    }
    statement_boundary();
}

void play_tone(double frequency, double ticks, std::source_location where) {
    bool valid = frequency >= kLowestFrequency && frequency <= kHighestFrequency && ticks >= 0 &&
                 std::isfinite(ticks);
    if (!valid) {
        raise_error(kIllegalFunctionCall, where);
        statement_boundary();
        return;
    }
    double wait = 0;
    {
        Engine& e = engine();
        std::lock_guard lock(e.mutex);
        if (is_on(e)) wait = queue_tone(e, frequency, ticks);
    }
    if (wait > 0) program_wait(wait);
    statement_boundary();
}

void sound_beep() { play_tone(kBeepFrequency, kBeepTicks); }

}  // namespace platform
