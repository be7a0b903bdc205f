// The project's own CRC-32, for where zlib is not there (the WebAssembly build): the same
// results as zlib's crc32 and crc32_combine, and the native tests check that it is.
#pragma once

#include <cstdint>
#include <span>

namespace core {

// As zlib's crc32(crc, bytes, size): the CRC of bytes following those whose CRC is crc.
std::uint32_t TableCrc32(std::span<const std::uint8_t> bytes, std::uint32_t crc);

// As zlib's crc32_combine, for any length.
std::uint32_t TableCrc32Combine(std::uint32_t first, std::uint32_t second,
                                std::int64_t secondLength);

}  // namespace core
