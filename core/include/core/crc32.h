// The standard CRC-32 (IEEE 802.3, reflected polynomial 0xEDB88320, as zlib's crc32) of bytes,
// taken in pieces: each call goes on from the CRC of the bytes before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <system_error>

namespace core {

// The CRC of bytes following those whose CRC is crc (0 for none).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// The CRC of two stretches one after the other, from the CRC of each and the second's length.
std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::int64_t secondLength);

// The CRC of length bytes of an open file from offset, read where they lie; nothing, with
// reason set, when they cannot all be read ("Input/output error" for a file that ends first).
std::optional<std::uint32_t> Crc32OfStretch(std::FILE* file, std::int64_t offset,
                                            std::int64_t length, std::error_code& reason);

}  // namespace core
