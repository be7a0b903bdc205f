// Encoding and decoding the 64-byte entry header, byte by byte and little-endian.
#include "core/entry_header.h"

#include <algorithm>

#include "core/rom_entry.h"

namespace core {
namespace {

using HeaderBytes = std::array<std::uint8_t, kEntryHeaderSize>;

// Lowest byte first: 0x1234 with width 2 becomes 34 12. Bits above the width are dropped, and
// width must not exceed 4, the bytes in value.
void PutLittleEndian(HeaderBytes& bytes, std::size_t offset, std::uint32_t value,
                     std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetLittleEndian(std::span<const std::uint8_t, kEntryHeaderSize> bytes,
                              std::size_t offset, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Widened before the shift: a plain byte would become a signed int, and a shift by 24
        // could reach its sign bit.
        value |= std::uint32_t{bytes[offset + i]} << (8 * i);
    }
    return value;
}

bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::array<std::uint8_t, kEntryHeaderSize> EncodeEntryHeader(const EntryHeader& header) {
    // Starts all zero, so the reserved bytes and the rest of the title field need no writing;
    // DecodeEntryHeader refuses a header where they are not zero.
    HeaderBytes bytes{};
    std::copy(header.magic.begin(), header.magic.end(), bytes.begin() + kMagicOffset);
    PutLittleEndian(bytes, kImageLengthOffset, header.imageLength, 4);
    PutLittleEndian(bytes, kFlagsOffset, header.flags, kFlagsWidth);
    PutLittleEndian(bytes, kFollowValueOffset, static_cast<std::uint32_t>(header.followValue), 4);
    bytes[kBiosMarkerOffset] = header.biosMarker;
    // The title is a C string in the file: it ends at its first zero byte.
    const std::string_view title(header.title.c_str());
    const std::string cut = CutTitle(title);
    // Nothing here bounds the copy: cut must be shorter than the title field, which also leaves
    // the terminating zero that decoding asks for.
    std::copy(cut.begin(), cut.end(), bytes.begin() + kTitleOffset);
    return bytes;
}

// Checks only the header's own form; the magic and the image length are taken as they are, and
// EntryImageLength is what holds them against the file.
std::optional<EntryHeader> DecodeEntryHeader(
    std::span<const std::uint8_t, kEntryHeaderSize> bytes) {
    const auto reservedFlags =
        bytes.subspan(kFlagsOffset + kFlagsWidth, kFollowValueOffset - kFlagsOffset - kFlagsWidth);
    const auto reservedMarker =
        bytes.subspan(kBiosMarkerOffset + 1, kTitleOffset - kBiosMarkerOffset - 1);
    const auto titleField = bytes.subspan(kTitleOffset, kTitleField);
    const auto end = std::find(titleField.begin(), titleField.end(), std::uint8_t{0});
    // A title field of 41 42 00 and then zeros is accepted, while 41 42 00 43 is refused, as is a
    // field without a zero.
    if (!AllZero(reservedFlags) || !AllZero(reservedMarker) || end == titleField.end() ||
        !AllZero(std::span<const std::uint8_t>(end, titleField.end()))) {
        return std::nullopt;
    }
    EntryHeader header;
    std::copy_n(bytes.begin() + kMagicOffset, 4, header.magic.begin());
    header.imageLength = GetLittleEndian(bytes, kImageLengthOffset, 4);
    header.flags = static_cast<std::uint16_t>(GetLittleEndian(bytes, kFlagsOffset, kFlagsWidth));
    // Undoes the cast made in encoding, so a negative value survives: -1 is stored as FF FF FF FF.
    header.followValue = static_cast<std::int32_t>(GetLittleEndian(bytes, kFollowValueOffset, 4));
    header.biosMarker = bytes[kBiosMarkerOffset];
    header.title.assign(titleField.begin(), end);
    return header;
}

}  // namespace core
