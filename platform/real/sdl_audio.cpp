// sdl_audio.cpp -- the default output device, fed by the mixer from SDL's audio thread.
//
// Only SDL's audio subsystem is started; the window belongs to freeglut. The callback does
// nothing but call the mixer's render, which neither locks, allocates nor reads files. When
// SDL or the device cannot start, there is no device and the sound is off, silently.
#include "sdl_audio.hpp"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "../mixer.hpp"
#include "../sound_device.hpp"

namespace platform::real {
namespace {

constexpr int kWantedRate = 48000;
constexpr int kWantedBufferFrames = 512;  // about 11 ms at 48 kHz
constexpr auto kFadeOutTimeout = std::chrono::milliseconds(250);

class SdlAudioDevice final : public AudioDevice {
   public:
    ~SdlAudioDevice() override { close(); }

    bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_started_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = kWantedRate;
        wanted.format = AUDIO_F32SYS;  // SDL converts when the device wants another format
        wanted.channels = 2;
        wanted.samples = kWantedBufferFrames;
        wanted.callback = &SdlAudioDevice::callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, changes);
        if (device_ == 0) {
            close();
            return false;
        }
        rate_ = obtained.freq;
        return true;
    }

    int sample_rate() const override { return rate_; }

    void start(Mixer& mixer) override {
        mixer_.store(&mixer, std::memory_order_release);
        SDL_PauseAudioDevice(device_, 0);
    }

    void close() override {
        fade_out();
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_);  // waits for a callback in progress
            device_ = 0;
        }
        mixer_.store(nullptr, std::memory_order_release);
        if (subsystem_started_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem_started_ = false;
        }
    }

   private:
    // Lets the mixer fade to silence before the device stops, so the end makes no click; a
    // device that has stopped calling back is not waited for long.
    void fade_out() {
        Mixer* mixer = mixer_.load(std::memory_order_acquire);
        if (device_ == 0 || mixer == nullptr) return;
        mixer->fade_out();
        auto give_up = std::chrono::steady_clock::now() + kFadeOutTimeout;
        while (!mixer->faded_out() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static void callback(void* self, Uint8* stream, int length) {
        auto* device = static_cast<SdlAudioDevice*>(self);
        auto* out = reinterpret_cast<float*>(stream);
        int frames = length / static_cast<int>(2 * sizeof(float));
        Mixer* mixer = device->mixer_.load(std::memory_order_acquire);
        if (mixer == nullptr) {
            SDL_memset(stream, 0, static_cast<std::size_t>(length));
            return;
        }
        mixer->render(out, frames);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_started_ = false;
    int rate_ = kWantedRate;
    std::atomic<Mixer*> mixer_{nullptr};
};

std::unique_ptr<AudioDevice> open_sdl_device() {
    auto device = std::make_unique<SdlAudioDevice>();
    if (!device->open()) return nullptr;
    return device;
}

}  // namespace

void install_sdl_audio() { install_audio_device_opener(&open_sdl_device); }

}  // namespace platform::real

// Installs the device when platform_real is linked: the build asks the linker to keep this
// symbol, so the object file is never dropped from the static library.
extern "C" int slot_sdl_audio_installed;
int slot_sdl_audio_installed = (platform::real::install_sdl_audio(), 1);
