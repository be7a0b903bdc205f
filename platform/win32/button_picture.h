// The pictures the buttons show, at the size for the screen's density: the 16 x 16 picture in
// the top-left corner of the icon's image, each of its pixels a block of the screen's pixels,
// as the wx host draws them. Plain C++: no system header.
#pragma once

#include "res/icon_pixels.h"

namespace platform::win32 {

// The button picture of an icon at a density in dots per inch: 16 x 16 at 96 DPI, in proportion
// at any other, rounded to the nearest pixel; empty for an unknown identifier.
res::IconPixels ButtonPicture(int id, unsigned dpi);

// An image resampled to another size by taking, for each pixel, the source pixel it falls on,
// with the same 16.16 fixed-point steps as wxImage's nearest-neighbour scaling, so that both
// hosts repeat the same rows and columns of a picture.
res::IconPixels ScaledNearest(const res::IconPixels& image, int width, int height);

}  // namespace platform::win32
