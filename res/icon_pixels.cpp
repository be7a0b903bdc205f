// Reads the XPM images of res/icons.cpp: a header line, the colour lines, then the rows.
#include "res/icon_pixels.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "res/icons.h"

namespace res {
namespace {

IconPixels Parse(const char* const* xpm) {
    IconPixels image;
    int colours = 0;
    int perPixel = 0;
    if (xpm == nullptr ||
        std::sscanf(xpm[0], "%d %d %d %d", &image.width, &image.height, &colours, &perPixel) != 4 ||
        perPixel < 1 || perPixel > 2 || image.width <= 0 || image.height <= 0) {
        return {};
    }
    std::map<std::string, std::uint32_t> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string_view line(xpm[i]);
        // The search starts after the pixel's own characters, which may be spaces or a "c": the
        // two-character key " c" followed by a space would otherwise be taken for the colour mark.
        const std::size_t key = line.find(" c ", static_cast<std::size_t>(perPixel));
        if (line.size() < static_cast<std::size_t>(perPixel) || key == std::string_view::npos) {
            return {};
        }
        const std::string_view value = line.substr(key + 3);
        std::uint32_t argb = 0;  // "None": transparent
        if (!value.empty() && value.front() == '#' && value.size() >= 7) {
            // Six hex digits become an opaque pixel: "#FF8000" gives 0xFFFF8000. Any value not in
            // this form stays 0, transparent, as "None" does.
            argb = 0xFF000000u | static_cast<std::uint32_t>(
                                     std::stoul(std::string(value.substr(1, 6)), nullptr, 16));
        }
        palette[std::string(line.substr(0, static_cast<std::size_t>(perPixel)))] = argb;
    }
    image.argb.reserve(static_cast<std::size_t>(image.width * image.height));
    for (int row = 0; row < image.height; ++row) {
        const std::string_view line(xpm[1 + colours + row]);
        for (int column = 0; column < image.width; ++column) {
            const std::size_t at = static_cast<std::size_t>(column * perPixel);
            const auto found = palette.find(std::string(line.substr(at, perPixel)));
            // Characters missing from the palette become transparent rather than failing the whole
            // image.
            image.argb.push_back(found == palette.end() ? 0 : found->second);
        }
    }
    return image;
}

}  // namespace

IconPixels LoadIconPixels(int id, bool small) {
    const res::IconImage* icon = res::FindIcon(id);
    if (icon == nullptr) {
        return {};
    }
    // An icon with no small image has nullptr there, which Parse turns into an empty result; the
    // large one is not used in its place.
    return Parse(small ? icon->small : icon->large);
}

// An image smaller than `size` in either direction comes back whole, so callers must read the
// result's own width and height.
IconPixels TopLeft(const IconPixels& image, int size) {
    if (image.width < size || image.height < size) {
        return image;
    }
    IconPixels corner{size, size, {}};
    corner.argb.reserve(static_cast<std::size_t>(size * size));
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Rows are stepped by the source's width, not by `size`: in a 32-pixel-wide image, row
            // 1 of the corner starts at index 32, past the right part of row 0.
            corner.argb.push_back(image.argb[static_cast<std::size_t>(row * image.width + column)]);
        }
    }
    return corner;
}

}  // namespace res
