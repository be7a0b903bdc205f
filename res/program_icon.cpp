// The program icon drawn from its shapes: the handheld console of the 32 x 32 image, laid out on
// the same 32-unit grid, each pixel covered by a grid of samples so that edges are smooth.
#include "res/program_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace res {
namespace {

struct Shape {
    enum Kind { Box, Disc } kind;
    double x0, y0, x1, y1;  // a box's corners; a disc's centre and, in x1, its radius
    double radius;          // a box's corner radius
    std::uint32_t colour;   // 0xRRGGBB, opaque
};

// Painted in order, each over the ones before; coordinates in units of the 32-pixel image.
std::array<Shape, 16> Shapes(double line) {
    return {{
        {Shape::Box, 1, 7, 31, 25, 3, 0x000000},                                // outline
        {Shape::Box, 1 + line, 7 + line, 31 - line, 25 - line, 2.2, 0xC0C0C0},  // shade
        {Shape::Box, 1 + line, 7 + line, 30 - line, 23.6, 2.2, 0xFFFFFF},       // body
        {Shape::Box, 9, 9, 23, 22, 0.6, 0x808080},                              // bezel
        {Shape::Box, 10, 10, 22, 21, 0.3, 0x0000FF},                            // screen
        {Shape::Box, 11, 11, 14, 12, 0.2, 0x00FFFF},                            // glint across
        {Shape::Box, 11, 11, 12, 13, 0.2, 0x00FFFF},                            // glint down
        {Shape::Box, 3, 13.6, 8, 16.4, 0.8, 0x000000},                          // pad across
        {Shape::Box, 4.1, 12.5, 6.9, 17.5, 0.8, 0x000000},                      // pad down
        {Shape::Disc, 5.5, 15, 0.75, 0, 0, 0x808080},                           // pad centre
        {Shape::Disc, 27.3, 13.1, 1.35, 0, 0, 0x800000},                        // button A shade
        {Shape::Disc, 27.0, 12.8, 1.2, 0, 0, 0xFF0000},                         // button A
        {Shape::Disc, 24.3, 16.1, 1.35, 0, 0, 0x800000},                        // button B shade
        {Shape::Disc, 24.0, 15.8, 1.2, 0, 0, 0xFF0000},                         // button B
        {Shape::Box, 11, 22.2, 13, 23, 0.4, 0x808080},                          // select
        {Shape::Box, 17, 22.2, 19, 23, 0.4, 0x808080},                          // start
    }};
}

bool Covers(const Shape& shape, double x, double y) {
    if (shape.kind == Shape::Disc) {
        const double dx = x - shape.x0;
        const double dy = y - shape.y0;
        return dx * dx + dy * dy <= shape.x1 * shape.x1;
    }
    if (x < shape.x0 || x > shape.x1 || y < shape.y0 || y > shape.y1) {
        return false;
    }
    // Inside the box; at a corner, inside its quarter circle.
    const double r = shape.radius;
    const double cx = std::clamp(x, shape.x0 + r, shape.x1 - r);
    const double cy = std::clamp(y, shape.y0 + r, shape.y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

}  // namespace

std::vector<std::uint32_t> DrawProgramIcon(int size) {
    // The outline is a unit wide, as in the 32 image, and at least a pixel; three quarters of
    // a unit above 32 pixels, where a unit is several pixels wide.
    const double unit = size / 32.0;
    const double line = std::max(1.0 / unit, size <= 32 ? 1.0 : 0.75);
    const auto shapes = Shapes(line);
    constexpr int kSamples = 6;  // per pixel, each way
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size), 0);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            double red = 0, green = 0, blue = 0, cover = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (column + (sx + 0.5) / kSamples) / unit;
                    const double y = (row + (sy + 0.5) / kSamples) / unit;
                    const Shape* top = nullptr;
                    for (const Shape& shape : shapes) {
                        if (Covers(shape, x, y)) {
                            top = &shape;
                        }
                    }
                    if (top != nullptr) {
                        red += (top->colour >> 16) & 0xFF;
                        green += (top->colour >> 8) & 0xFF;
                        blue += top->colour & 0xFF;
                        cover += 1;
                    }
                }
            }
            if (cover == 0) {
                continue;
            }
            const auto channel = [cover](double sum) {
                return static_cast<std::uint32_t>(std::lround(sum / cover));
            };
            const auto alpha =
                static_cast<std::uint32_t>(std::lround(255.0 * cover / (kSamples * kSamples)));
            pixels[static_cast<std::size_t>(row * size + column)] =
                alpha << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
        }
    }
    return pixels;
}

}  // namespace res
