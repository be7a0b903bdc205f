// The compilation's layout: block sizes and the 64-byte entry header, encoded byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/format.h"

namespace core {

struct EntryHeader {
    std::array<std::uint8_t, 4> magic{};
    std::uint32_t imageLength = 0;  // image bytes behind the header, pad bytes included
    std::uint16_t flags = 0;        // low 16 bits of the entry's flags
    std::int32_t followValue = 0;
    std::uint8_t biosMarker = 0;  // 1 when the entry's checksum is 0
    std::string title;            // at most 31 bytes
};

// Little-endian on any host; every byte the layout does not name is zero.
std::array<std::uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header);

// Reads a header back. Nothing when its reserved bytes are not zero or its title is not
// terminated within 32 bytes.
std::optional<EntryHeader> DecodeEntryHeader(std::span<const std::uint8_t, kEntryHeaderSize> bytes);

}  // namespace core
