// The project's own CRC-32 against zlib's crc32 and crc32_combine (the latter through the core's
// zlib build of it), over random lengths, starts and combined lengths up to beyond 4 GiB: the
// WebAssembly build, which has no zlib, must give the CRCs the native programs give.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "core/crc32.h"
#include "crc32_table.h"

namespace core {
namespace {

TEST(TableCrc32Test, SameAsZlib) {
    std::mt19937_64 random(2027);
    std::vector<std::uint8_t> bytes(1 << 16);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    std::uniform_int_distribution<std::size_t> place(0, bytes.size());
    int mismatches = 0;
    for (int round = 0; round < 2000; ++round) {
        std::size_t from = place(random);
        std::size_t to = place(random);
        if (from > to) {
            std::swap(from, to);
        }
        const auto seed = static_cast<std::uint32_t>(random());
        const std::span<const std::uint8_t> piece(bytes.data() + from, to - from);
        const auto expected =
            static_cast<std::uint32_t>(crc32(seed, piece.data(), static_cast<uInt>(piece.size())));
        if (TableCrc32(piece, seed) != expected) {
            ++mismatches;
            ADD_FAILURE() << "bytes " << from << " to " << to << " after CRC " << seed;
        }
        const auto first = static_cast<std::uint32_t>(random());
        const auto second = static_cast<std::uint32_t>(random());
        // Lengths of every size up to 2^40 bytes, as split outputs and their parts have.
        const auto length = static_cast<std::int64_t>(random() >> (24 + round % 40));
        // zlib's crc32_combine, which core::Crc32Combine applies a GiB at a time where zlib's
        // offsets are 32 bits (Windows).
        const std::uint32_t combined = Crc32Combine(first, second, length);
        if (TableCrc32Combine(first, second, length) != combined) {
            ++mismatches;
            ADD_FAILURE() << "combined over " << length << " bytes";
        }
        if (mismatches > 10) {
            break;
        }
    }
}

}  // namespace
}  // namespace core
