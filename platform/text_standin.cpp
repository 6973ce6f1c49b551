// text_standin.cpp -- stand-in for the core's font access until it is merged.
#include "text.hpp"

namespace platform {

extern const std::uint8_t kFontGlyphs[256][16];

const std::uint8_t* font_glyph(unsigned char code) { return kFontGlyphs[code]; }

}  // namespace platform
