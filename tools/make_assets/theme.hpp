// theme.hpp -- the theme tune: a loop composed from notes, synthesized and encoded as Vorbis.
#pragma once

#include <string>
#include <vector>

namespace assets {

constexpr int kSampleRate = 44100;

// A stereo loop whose last sample leads straight into its first.
struct Loop {
    std::vector<float> left;
    std::vector<float> right;
};

// The loop buffer wraps: whatever is mixed past its end lands at its start, so release
// tails and echoes of the last bar ring on into the first.
class LoopMixer {
   public:
    explicit LoopMixer(std::size_t frames);
    std::size_t frames() const { return loop_.left.size(); }
    void add(std::size_t at, float sample, float pan);  // pan -1 left .. 1 right
    Loop& loop() { return loop_; }

   private:
    Loop loop_;
    float pan_ = 0.0f;
    float left_gain_ = 1.0f;
    float right_gain_ = 1.0f;
};

Loop compose_theme();
bool encode_vorbis(const Loop& loop, const std::string& path, float quality);
bool write_theme(const std::string& path);

}  // namespace assets
