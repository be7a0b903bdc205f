// The button pictures at the screen's density, from the icons' XPM images.
#include "button_picture.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace platform::win32 {

namespace {

constexpr int kPictureSize = 16;
constexpr double kBaseDensity = 96.0;

}  // namespace

res::IconPixels ScaledNearest(const res::IconPixels& image, int width, int height) {
    if (image.argb.empty() || width <= 0 || height <= 0) {
        return {};
    }
    if (width == image.width && height == image.height) {
        return image;
    }
    const std::int64_t columnStep = (std::int64_t{image.width} << 16) / width;
    const std::int64_t rowStep = (std::int64_t{image.height} << 16) / height;
    res::IconPixels scaled{width, height, {}};
    scaled.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        const auto from = static_cast<std::size_t>((row * rowStep) >> 16);
        for (int column = 0; column < width; ++column) {
            const auto fromColumn = static_cast<std::size_t>((column * columnStep) >> 16);
            scaled.argb.push_back(
                image.argb[from * static_cast<std::size_t>(image.width) + fromColumn]);
        }
    }
    return scaled;
}

// No smoothing: a filter would blur a 16-colour drawing, and the icons have no larger drawing
// of their button picture (their 32 x 32 images carry it in a corner).
res::IconPixels ButtonPicture(int id, unsigned dpi) {
    const res::IconPixels picture = res::TopLeft(res::LoadIconPixels(id, false), kPictureSize);
    const double devicePixels = dpi / kBaseDensity;
    return ScaledNearest(picture, static_cast<int>(std::lround(picture.width * devicePixels)),
                         static_cast<int>(std::lround(picture.height * devicePixels)));
}

}  // namespace platform::win32
