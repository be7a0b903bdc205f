// Reading a compilation back: its blocks, found from its bytes alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/build_profile.h"
#include "core/entry_header.h"

namespace cli {

enum class BlockKind {
    LeadingBlock,   // what comes before the entries, when it cannot be told apart
    EmulatorImage,  // the leading block, or its first part when a splash follows
    Splash,
    Bios,
    EmptySlot,
    Game,
};

struct Block {
    std::int64_t offset = 0;
    std::int64_t length = 0;  // for an entry: its header and image
    BlockKind kind = BlockKind::LeadingBlock;
    core::EntryHeader header;  // entries only
};

// The blocks in file order, or, for bytes that are not a compilation, why not.
struct Listing {
    std::vector<Block> blocks;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Places holding the magic that are tried as the first entry before the reader gives up.
inline constexpr int kMaxCandidates = 64;

// Entries start at the first 4-aligned offset holding magic from which headers chain exactly
// to the end of the bytes. emulatorLength, when known, is the padded length of the profile's
// emulator image: it tells an emulator image followed by a splash from one without.
// Work is linear in the size of the bytes times at most kMaxCandidates.
Listing ListCompilation(std::span<const std::uint8_t> bytes,
                        const std::array<std::uint8_t, 4>& magic,
                        std::optional<std::int64_t> emulatorLength);

// Files of more bytes are refused unread, as the builder refuses inputs of 2 GiB: a cartridge
// holds 32 MiB, and no compilation comes near this.
inline constexpr std::int64_t kMaxListedSize = (std::int64_t{1} << 31) - 1;

// The same over a regular file of at most kMaxListedSize bytes, read whole.
Listing ListCompilationFile(const std::string& path, const std::array<std::uint8_t, 4>& magic,
                            std::optional<std::int64_t> emulatorLength);

// The padded length of the profile's emulator image in the current directory, if it is there.
std::optional<std::int64_t> EmulatorImageLength(const core::BuildProfile& profile);

// One block as one line: offset, kind, length and, for an entry, flags, follow value, BIOS
// marker and title.
std::string FormatBlock(const Block& block);

const char* KindName(BlockKind kind);

// The number of entries among the blocks.
std::size_t CountEntries(const Listing& listing);

}  // namespace cli
