// The CRC-32 that folds with carry-less multiply where the processor has it, against zlib's, the
// reference: every length and alignment the folding code meets, taken whole and in pieces.
#include "core/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

std::uint32_t ZlibCrc(const std::uint8_t* bytes, std::size_t length, std::uint32_t crc = 0) {
    return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(length)));
}

TEST(FoldingCrc32Test, EveryLengthAndAlignmentGivesZlibsCrc) {
    std::mt19937 random(26);
    std::vector<std::uint8_t> bytes(std::size_t{1} << 18);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    // Each length up to a few folding steps past the smallest folded one, then random ones up to
    // the buffer's size; each from a random start and on from a random CRC.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 1200; ++length) {
        lengths.push_back(length);
    }
    for (int i = 0; i < 400; ++i) {
        lengths.push_back(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 64)(random));
    }
    for (const std::size_t length : lengths) {
        const std::size_t start = random() % 64;
        const std::uint32_t before = static_cast<std::uint32_t>(random());
        const std::span<const std::uint8_t> piece(bytes.data() + start, length);
        ASSERT_EQ(core::Crc32(piece), ZlibCrc(piece.data(), length)) << length << " at " << start;
        ASSERT_EQ(core::Crc32(piece, before), ZlibCrc(piece.data(), length, before))
            << length << " at " << start;
    }
}

TEST(FoldingCrc32Test, PiecesOfAnyLengthChainToTheWholeCrc) {
    std::mt19937 random(20);
    std::vector<std::uint8_t> bytes(std::size_t{3} << 20);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random());
    }
    const std::uint32_t whole = ZlibCrc(bytes.data(), bytes.size());
    EXPECT_EQ(core::Crc32(bytes), whole);
    for (int round = 0; round < 20; ++round) {
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length = std::min<std::size_t>(
                bytes.size() - at, std::uniform_int_distribution<std::size_t>(0, 300000)(random));
            crc = core::Crc32({bytes.data() + at, length}, crc);
            at += length;
        }
        ASSERT_EQ(crc, whole) << round;
    }
}

}  // namespace
