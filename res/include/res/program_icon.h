// The program icon (IDR_MAINFRAME) drawn at any size from its shapes, for the sizes that have no
// hand-set pixel image: the same picture as the 16 and 32 pixel images, drawn again rather than
// enlarged pixel for pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace res {

// The sizes a desktop asks for; 16 and 32 are the hand-set XPM images of res/icons.cpp.
inline constexpr int kProgramIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// size x size pixels, rows from the top, each 0xAARRGGBB (not premultiplied).
std::vector<std::uint32_t> DrawProgramIcon(int size);

}  // namespace res
