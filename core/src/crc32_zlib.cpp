// CRC-32 through zlib, which the core already links for the games' checksums: its crc32 reads
// several bytes a step, and the mingw-w64 build has it as well. Where the processor folds with
// carry-less multiply (crc32_folding.cpp), zlib takes only the last few bytes.
#include "core/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "crc32_folding.h"

namespace core {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    if (const auto folded = FoldCrc32(bytes, crc)) {
        bytes = bytes.subspan(folded->done);
        crc = folded->crc;
    }
    uLong value = crc;
    // zlib counts in uInt: a span beyond 4 GiB goes in parts.
    constexpr std::size_t kMost = std::numeric_limits<uInt>::max() & ~std::size_t{0xFFFF};
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t now = std::min(bytes.size() - at, kMost);
        value = crc32(value, bytes.data() + at, static_cast<uInt>(now));
        at += now;
    }
    return static_cast<std::uint32_t>(value);
}

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondLength) {
    // z_off_t is 32 bits on Windows. Combining moves the first CRC past the second stretch's
    // length of zero bytes, then adds the second's: the move goes in steps that fit.
    constexpr std::int64_t kStep = std::int64_t{1} << 30;
    uLong moved = first;
    for (std::int64_t left = secondLength; left > 0; left -= kStep) {
        moved = crc32_combine(moved, 0, static_cast<z_off_t>(std::min(left, kStep)));
    }
    return static_cast<std::uint32_t>(moved ^ second);
}

}  // namespace core
