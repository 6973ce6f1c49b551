// sdl_audio.hpp -- the audio output device through SDL2's audio subsystem.
#pragma once

namespace platform::real {

// Makes start_sound_engine(SoundOutput::Device) open SDL's default output device. Linking
// platform_real does this by itself before main; calling it again does no harm.
void install_sdl_audio();

}  // namespace platform::real
