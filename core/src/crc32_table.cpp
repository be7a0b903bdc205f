// The project's own CRC-32: eight tables, so that eight bytes take one step of eight lookups,
// and combining by powers of x modulo the polynomial, as zlib combines.
#include "crc32_table.h"

#include <array>

namespace core {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;  // reflected

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// tables[0] is the CRC of one byte; tables[k] of a byte followed by k zero bytes.
constexpr Tables MakeTables() {
    Tables tables{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t crc = n;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ kPolynomial : crc >> 1;
        }
        tables[0][n] = crc;
    }
    for (std::uint32_t n = 0; n < 256; ++n) {
        for (std::size_t k = 1; k < tables.size(); ++k) {
            const std::uint32_t before = tables[k - 1][n];
            tables[k][n] = (before >> 8) ^ tables[0][before & 0xFF];
        }
    }
    return tables;
}

constexpr Tables kTables = MakeTables();

// Four bytes as the little-end-first word they are on the wire, on any machine.
inline std::uint32_t Word(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// a times b modulo the polynomial, both reflected (x^0 in the top bit).
constexpr std::uint32_t MultiplyModP(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t m = std::uint32_t{1} << 31; m != 0; m >>= 1) {
        if ((a & m) != 0) {
            product ^= b;
            if ((a & (m - 1)) == 0) {
                break;
            }
        }
        b = (b & 1) != 0 ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial for k = 0 ... 63.
constexpr std::array<std::uint32_t, 64> MakePowers() {
    std::array<std::uint32_t, 64> powers{};
    std::uint32_t p = std::uint32_t{1} << 30;  // x^1
    for (auto& power : powers) {
        power = p;
        p = MultiplyModP(p, p);
    }
    return powers;
}

constexpr std::array<std::uint32_t, 64> kPowers = MakePowers();

}  // namespace

std::uint32_t TableCrc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    crc = ~crc;
    for (; left >= 8; left -= 8, p += 8) {
        const std::uint32_t one = Word(p) ^ crc;
        const std::uint32_t two = Word(p + 4);
        crc = kTables[7][one & 0xFF] ^ kTables[6][(one >> 8) & 0xFF] ^
              kTables[5][(one >> 16) & 0xFF] ^ kTables[4][one >> 24] ^ kTables[3][two & 0xFF] ^
              kTables[2][(two >> 8) & 0xFF] ^ kTables[1][(two >> 16) & 0xFF] ^
              kTables[0][two >> 24];
    }
    for (; left > 0; --left, ++p) {
        crc = kTables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

std::uint32_t TableCrc32Combine(std::uint32_t first, std::uint32_t second,
                                std::int64_t secondLength) {
    // Moving the first CRC past secondLength zero bytes multiplies it by x^(8 * secondLength).
    std::uint32_t shift = std::uint32_t{1} << 31;  // x^0
    auto bits = static_cast<std::uint64_t>(secondLength < 0 ? 0 : secondLength);
    for (std::size_t k = 3; bits != 0; bits >>= 1, ++k) {
        if ((bits & 1) != 0) {
            shift = MultiplyModP(kPowers[k % kPowers.size()], shift);
        }
    }
    return MultiplyModP(shift, first) ^ second;
}

}  // namespace core
