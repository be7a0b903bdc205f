// Writes IDR_MAINFRAME as the PNG files of the web page, FOLDER/icon-SIZE.png at each size asked
// for: 32 is the hand-set 32 x 32 image the window shows (the page's own icon); any other size is
// drawn from the icon's shapes (res/program_icon.h), as an installed app's icons are shown large.
// Usage: icon_png FOLDER SIZE...
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "res/icon_pixels.h"
#include "res/program_icon.h"
#include "res/resource.h"

namespace {

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig32(out, core::Crc32(typed));
}

// Deflate's fixed Huffman codes (RFC 1951, 3.2.6), written least significant bit first.
class BitWriter {
  public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0) {
                out_.push_back(0);
            }
            out_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    // A Huffman code goes most significant bit first.
    void code(std::uint32_t value, int count) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < count; ++i) {
            reversed |= ((value >> i) & 1) << (count - 1 - i);
        }
        put(reversed, count);
    }
    void symbol(int value) {
        const auto v = static_cast<std::uint32_t>(value);
        if (v < 144) {
            code(0x30 + v, 8);
        } else if (v < 256) {
            code(0x190 + v - 144, 9);
        } else if (v < 280) {
            code(v - 256, 7);
        } else {
            code(0xC0 + v - 280, 8);
        }
    }

  private:
    std::vector<std::uint8_t>& out_;
    int used_ = 0;
};

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

// The largest i with table[i] <= value.
template <std::size_t N>
int Bucket(const std::array<int, N>& table, int value) {
    int i = static_cast<int>(N) - 1;
    while (table[static_cast<std::size_t>(i)] > value) {
        --i;
    }
    return i;
}

// A zlib stream of one block of fixed codes. The icons are mostly runs of one colour, so the
// only repeats looked for are of the pixel to the left (`pixel` bytes back) and of the row above
// (`row` bytes back): a 512 x 512 icon becomes some ten kilobytes instead of one megabyte.
std::vector<std::uint8_t> Deflated(const std::vector<std::uint8_t>& raw, int pixel, int row) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    BitWriter bits(out);
    bits.put(1, 1);  // the last block
    bits.put(1, 2);  // fixed codes
    std::size_t at = 0;
    while (at < raw.size()) {
        int best = 0;
        int distance = 0;
        for (const int back : {pixel, row}) {
            if (at < static_cast<std::size_t>(back)) {
                continue;
            }
            int length = 0;
            while (
                length < 258 && at + static_cast<std::size_t>(length) < raw.size() &&
                raw[at + static_cast<std::size_t>(length)] ==
                    raw[at + static_cast<std::size_t>(length) - static_cast<std::size_t>(back)]) {
                ++length;
            }
            if (length > best) {
                best = length;
                distance = back;
            }
        }
        if (best < 3) {
            bits.symbol(raw[at]);
            ++at;
            continue;
        }
        const int length_code = Bucket(kLengthBase, best);
        bits.symbol(257 + length_code);
        bits.put(
            static_cast<std::uint32_t>(best - kLengthBase[static_cast<std::size_t>(length_code)]),
            kLengthExtra[static_cast<std::size_t>(length_code)]);
        const int distance_code = Bucket(kDistanceBase, distance);
        bits.code(static_cast<std::uint32_t>(distance_code), 5);
        bits.put(static_cast<std::uint32_t>(distance -
                                            kDistanceBase[static_cast<std::size_t>(distance_code)]),
                 distance_code < 4 ? 0 : distance_code / 2 - 1);
        at += static_cast<std::size_t>(best);
    }
    bits.symbol(256);  // the block's end
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

// `argb`: size x size pixels, rows from the top, 0xAARRGGBB.
std::vector<std::uint8_t> Png(const std::vector<std::uint32_t>& argb_pixels, int size) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(size * (size * 4 + 1)));
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < size; ++x) {
            const std::uint32_t argb = argb_pixels[static_cast<std::size_t>(y * size + x)];
            raw.push_back(static_cast<std::uint8_t>(argb >> 16));
            raw.push_back(static_cast<std::uint8_t>(argb >> 8));
            raw.push_back(static_cast<std::uint8_t>(argb));
            raw.push_back(static_cast<std::uint8_t>(argb >> 24));
        }
    }
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(size));
    PutBig32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", Deflated(raw, 4, size * 4 + 1));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon_png FOLDER SIZE...\n");
        return 2;
    }
    const res::IconPixels image = res::LoadIconPixels(res::IDR_MAINFRAME, false);
    if (image.argb.empty() || image.width != 32 || image.height != 32) {
        std::fprintf(stderr, "icon_png: no 32 x 32 main icon\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "icon_png: no size %s\n", argv[i]);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
        const std::vector<std::uint8_t> png =
            Png(size == 32 ? image.argb : res::DrawProgramIcon(size), size);
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
