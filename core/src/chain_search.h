// Finding where the entries of a compilation start: chains of well-formed headers that end
// exactly at the end of the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "byte_window.h"
#include "core/compilation_reader.h"

namespace core {

using Magic = std::array<std::uint8_t, 4>;

// The image length of the header in bytes (at least 64 of them, at offset in a file of this
// length) when it is a well-formed entry of this magic whose image is a multiple of 4 bytes
// long and ends within the file: the checks of DecodeEntryHeader, without making a header.
std::optional<std::int64_t> EntryImageLength(std::span<const std::uint8_t> bytes,
                                             const Magic& magic, std::int64_t offset,
                                             std::int64_t length);

enum class ChainEnd { AtFileEnd, Broken, ReadFailed };

// Follows the headers from offset, reading each through the window and skipping its image.
ChainEnd FollowChain(ByteWindow& window, const Magic& magic, std::int64_t offset,
                     std::int64_t length);

struct SearchOutcome {
    std::optional<std::int64_t> firstEntry;
    ReadProblem problem = ReadProblem::None;  // when there is none
};

// The first 4-aligned offset from which headers chain to the end of the file. The file is swept
// from its start once, through scan; every candidate chain is followed side by side with the
// others, and chains that meet go on as one, so each header is looked at once however many
// chains pass through it. While a single chain is in play and its next header is further away
// than a read of scan, it is followed ahead by its headers alone, through walk: a chain that
// ends at the end of the file is then the answer without reading the images it skips, and one
// that breaks only costs reading its headers twice. NoChain rather than NoEntry when a start
// holds the magic: a compilation cut short or damaged, not another kind of file.
SearchOutcome FindFirstEntry(ByteWindow& scan, ByteWindow& walk, const Magic& magic,
                             std::int64_t length, const ReadLimits& limits);

}  // namespace core
