// CRC-32 by carry-less multiply (PCLMULQDQ), 64 bytes a step, on x86-64 processors that have it:
// the front of a CRC that zlib's (crc32_zlib.cpp) or the project's own (crc32_own.cpp) finishes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace core {

// How far the folding took a CRC: the CRC of the first done bytes, following crc.
struct FoldedCrc {
    std::uint32_t crc = 0;
    std::size_t done = 0;
};

// The CRC of the bytes' front following crc (a multiple of 16 bytes, all but the last 0 to 15),
// for the caller to go on from; nothing where the processor cannot fold or the bytes are too few
// for it to pay, and the caller takes the whole.
std::optional<FoldedCrc> FoldCrc32(std::span<const std::uint8_t> bytes, std::uint32_t crc);

}  // namespace core
