// The project's own CRC-32 (the WebAssembly build's): known values, and pieces that combine to
// the whole, with lengths that cross every step of its eight-byte loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "crc32_table.h"

namespace core {
namespace {

std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TableCrc32Test, KnownValues) {
    const struct {
        std::string_view text;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableCrc32(BytesOf(c.text), 0), c.crc) << c.text;
    }
}

TEST(TableCrc32Test, PiecesGoOnAndCombineToTheWhole) {
    std::mt19937 random(23);
    std::vector<std::uint8_t> bytes(4099);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    const std::uint32_t whole = TableCrc32(bytes, 0);
    for (std::size_t cut = 0; cut <= 40; ++cut) {
        const std::span<const std::uint8_t> all(bytes);
        const auto head = all.first(cut + 1000);
        const auto tail = all.subspan(cut + 1000);
        EXPECT_EQ(TableCrc32(tail, TableCrc32(head, 0)), whole) << cut;
        EXPECT_EQ(TableCrc32Combine(TableCrc32(head, 0), TableCrc32(tail, 0),
                                    static_cast<std::int64_t>(tail.size())),
                  whole)
            << cut;
    }
    // Nothing after: the first CRC as it is.
    EXPECT_EQ(TableCrc32Combine(whole, 0, 0), whole);
}

}  // namespace
}  // namespace core
