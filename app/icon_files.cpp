// Writes the program's four icons as .ico files at build time, for the Windows programs'
// icon resources (what Explorer and the taskbar show before the program runs): 128 with its
// 32 x 32 and 16 x 16 images and the drawn 24, 48 and 256 pixel ones (res/program_icon.h), 134,
// 135 and 139 with their 32 x 32 one.
// Usage: icon_files FOLDER
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "res/icon_pixels.h"
#include "res/program_icon.h"
#include "res/resource.h"

namespace {

using res::IconPixels;

void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One image as an icon file holds it: a bitmap header of twice the height, the colours
// bottom row first, then the transparency mask, one bit a pixel, rows padded to 4 bytes.
std::string ImageData(const IconPixels& image) {
    std::string data;
    Put32(data, 40);
    Put32(data, static_cast<std::uint32_t>(image.width));
    Put32(data, static_cast<std::uint32_t>(image.height * 2));
    Put16(data, 1);
    Put16(data, 32);
    for (int i = 0; i < 6; ++i) {
        Put32(data, 0);
    }
    for (int row = image.height - 1; row >= 0; --row) {
        for (int column = 0; column < image.width; ++column) {
            Put32(data, image.argb[static_cast<std::size_t>(row * image.width + column)]);
        }
    }
    const int stride = ((image.width + 31) / 32) * 4;
    for (int row = image.height - 1; row >= 0; --row) {
        std::vector<unsigned char> bits(static_cast<std::size_t>(stride), 0);
        for (int column = 0; column < image.width; ++column) {
            if ((image.argb[static_cast<std::size_t>(row * image.width + column)] >> 24) == 0) {
                bits[static_cast<std::size_t>(column / 8)] |=
                    static_cast<unsigned char>(0x80 >> (column % 8));
            }
        }
        data.append(bits.begin(), bits.end());
    }
    return data;
}

bool WriteIcon(const std::string& path, const std::vector<IconPixels>& images) {
    std::string file;
    Put16(file, 0);
    Put16(file, 1);  // an icon
    Put16(file, static_cast<std::uint32_t>(images.size()));
    std::vector<std::string> data;
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const IconPixels& image : images) {
        data.push_back(ImageData(image));
        file += static_cast<char>(image.width & 0xFF);  // 0 stands for 256
        file += static_cast<char>(image.height & 0xFF);
        file += '\0';  // no palette
        file += '\0';
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(data.back().size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(data.back().size());
    }
    for (const std::string& image : data) {
        file += image;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_files FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int ids[] = {res::IDR_MAINFRAME, res::IDI_ADD, res::IDI_REMOVE, res::IDI_SAVE};
    for (const int id : ids) {
        std::vector<IconPixels> images{res::LoadIconPixels(id, false)};
        const IconPixels small = res::LoadIconPixels(id, true);
        if (!small.argb.empty()) {
            images.push_back(small);
        }
        if (id == res::IDR_MAINFRAME) {
            for (const int size : {24, 48, 256}) {
                images.push_back(IconPixels{size, size, res::DrawProgramIcon(size)});
            }
        }
        if (images.front().argb.empty() ||
            !WriteIcon(folder + "/icon-" + std::to_string(id) + ".ico", images)) {
            std::fprintf(stderr, "icon_files: cannot write icon %d into %s\n", id, folder.c_str());
            return 1;
        }
    }
    return 0;
}
