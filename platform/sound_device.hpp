// sound_device.hpp -- the seam between the sound engine and an audio output device.
//
// The platform library never links an audio library itself: the real backend installs an
// opener for its device, and start_sound_engine(SoundOutput::Device) uses it. Without one,
// or when it gives no device, the sound is off. Internal to platform/.
#pragma once

#include <memory>

namespace platform {

class Mixer;

class AudioDevice {
   public:
    virtual ~AudioDevice() = default;
    // The device's rate in frames per second (stereo float frames).
    virtual int sample_rate() const = 0;
    // Starts calling mixer.render from the device's own thread; the mixer outlives close().
    virtual void start(Mixer& mixer) = 0;
    // Fades the mixer out (Mixer::fade_out, a few milliseconds), then stops the device and
    // releases it; no render call runs afterwards. Never hangs.
    virtual void close() = 0;
};

// Gives an open (not yet started) device, or nullptr when there is none.
using AudioDeviceOpener = std::unique_ptr<AudioDevice> (*)();
void install_audio_device_opener(AudioDeviceOpener opener);

// The rate the sound engine mixes at: the device's, 0 when no device plays.
int sound_output_rate();

}  // namespace platform
