// icon.cpp -- the program's own icon on the window, as _NET_WM_ICON.
#include <X11/Xatom.h>

#include <cstdint>
#include <vector>

#include "window_parts.hpp"

namespace platform {
extern const std::uint32_t kIconPixels[256 * 256];  // the asset maker's icon, 0xAARRGGBB
}

namespace platform::real {
namespace {

constexpr int kIconSize = 256;

// One ARGB pixel of the icon shrunk `step` times: the mean of its step × step block.
unsigned long shrunk_pixel(int x, int y, int step) {
    unsigned sum[4] = {0, 0, 0, 0};
    for (int dy = 0; dy < step; ++dy)
        for (int dx = 0; dx < step; ++dx) {
            std::uint32_t p = kIconPixels[(y * step + dy) * kIconSize + x * step + dx];
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
    unsigned long pixel = 0;
    for (int c = 0; c < 4; ++c) pixel |= (unsigned long)(sum[c] / (step * step)) << (8 * c);
    return pixel;
}

}  // namespace

void apply_icon() {
    MainState& m = main_state;
    if (m.display == nullptr || m.xwindow == 0) return;
    // _NET_WM_ICON: width, height, then ARGB pixels, for 256, 32 and 16 pixels square.
    std::vector<unsigned long> data;
    for (int size : {256, 32, 16}) {
        data.push_back(size);
        data.push_back(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) data.push_back(shrunk_pixel(x, y, kIconSize / size));
    }
    Atom icon = XInternAtom(m.display, "_NET_WM_ICON", False);
    XChangeProperty(m.display, m.xwindow, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    XFlush(m.display);
}

}  // namespace platform::real
