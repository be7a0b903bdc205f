// The program's XPM icons as 32-bit pixels, for the window's icons at run time and for the
// icon resources written at build time. Plain C++: no system header.
#pragma once

#include <cstdint>
#include <vector>

namespace res {

struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;  // top row first; alpha 0 where the XPM says "None"
};

// The icon's large (32 x 32) image, or its small one; empty for an unknown identifier or an
// image this reader does not understand (one or two characters a pixel, "c" colours only).
IconPixels LoadIconPixels(int id, bool small);
// The top-left corner of an image (the 16 x 16 picture the button icons carry).
IconPixels TopLeft(const IconPixels& image, int size);

}  // namespace res
