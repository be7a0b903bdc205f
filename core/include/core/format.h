// The compilation's format in one place: the blocks, the 64-byte entry header and its fields,
// the option flags, and the padding that keeps every block a multiple of four bytes long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core {

// Option flags of an entry, as the emulator reads them from the header.
inline constexpr std::uint32_t FLAG_PAL = 0x01;
inline constexpr std::uint32_t FLAG_GAMEGEAR = 0x04;
inline constexpr std::uint32_t FLAG_SMS2 = 0x08;
inline constexpr std::uint32_t FLAG_SPEEDHACK = 0x10;
inline constexpr std::uint32_t FLAG_FOLLOWMEM = 0x20;

// The entry header: each field's offset, little-endian numbers; every other byte is zero.
inline constexpr std::size_t kEntryHeaderSize = 64;
inline constexpr std::size_t kMagicOffset = 0;        // 4 bytes: the profile's entry magic
inline constexpr std::size_t kImageLengthOffset = 4;  // 4 bytes: image bytes behind the header
inline constexpr std::size_t kFlagsOffset = 8;        // 2 bytes: the low 16 bits of the flags
inline constexpr std::size_t kFlagsWidth = 2;
inline constexpr std::size_t kFollowValueOffset = 12;  // 4 bytes, signed
inline constexpr std::size_t kBiosMarkerOffset = 16;   // 1 byte: 1 when the checksum is 0
inline constexpr std::size_t kTitleOffset = 32;        // 32 bytes: a zero-terminated title
inline constexpr std::size_t kTitleField = 32;

// A title holds at most this many bytes; its field keeps one more for the terminating zero.
inline constexpr std::size_t kTitleCapacity = kTitleField - 1;

// The image length rounded up to a multiple of four: the length of its block behind the header.
constexpr std::int64_t PaddedLength(std::int64_t length) {
    return (length + 3) & ~std::int64_t{3};
}

// The bytes an entry takes in the compilation: its header and its padded image.
constexpr std::int64_t StoredSize(std::int64_t paddedLength) {
    return static_cast<std::int64_t>(kEntryHeaderSize) + paddedLength;
}

// The largest padded image length that fits the header's fields and a signed stored size.
inline constexpr std::int64_t kMaxImageLength =
    0x7FFFFFFF - static_cast<std::int64_t>(kEntryHeaderSize) - 3;

// Whether a file of this length can be stored behind an entry header.
constexpr bool FitsEntry(std::int64_t length) {
    return length >= 0 && length <= kMaxImageLength;
}

// The splash block: one 240 x 160 screen of two bytes a pixel, right after the emulator image.
inline constexpr std::int64_t kSplashSize = 76800;

// The empty slot: an entry of this many bytes of kEmptySlotByte under this title.
inline constexpr std::int64_t kEmptySlotSize = 16384;
inline constexpr std::uint8_t kEmptySlotByte = 0xFF;
inline constexpr std::string_view kEmptySlotTitle = "-- Empty --";

}  // namespace core
