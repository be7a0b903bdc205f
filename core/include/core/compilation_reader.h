// Reading a compilation back: its blocks, found from its entry headers with positioned reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "core/entry_header.h"

namespace core {

enum class BlockKind {
    LeadingBlock,   // what comes before the entries, when it cannot be told apart
    EmulatorImage,  // the leading block, or its first part when a splash follows
    Splash,
    Bios,
    EmptySlot,
    Game,
};

// Whether a block of this kind sits behind an entry header.
constexpr bool IsEntry(BlockKind kind) {
    return kind == BlockKind::Bios || kind == BlockKind::EmptySlot || kind == BlockKind::Game;
}

struct Block {
    std::int64_t offset = 0;
    std::int64_t length = 0;  // for an entry: its header and image
    BlockKind kind = BlockKind::LeadingBlock;
    EntryHeader header;  // entries only
};

// The kind of an entry as the builder writes each: a BIOS image has no title and the BIOS
// marker; the empty slot is its title over its 16 KiB; anything else is a game.
BlockKind EntryKind(const EntryHeader& header);

// A compilation to be read: its length and a positioned read of its bytes, which returns the
// count read (0 at the end) or -1 with reason set.
struct CompilationSource {
    std::int64_t length = 0;
    std::function<std::int64_t(std::span<std::uint8_t> into, std::int64_t offset,
                               std::error_code& reason)>
        readAt;
};

// Bytes held in memory, which must outlive the source.
CompilationSource SourceOf(std::span<const std::uint8_t> bytes);
// An open file of this length, read where it lies without moving its position.
CompilationSource SourceOf(std::FILE* file, std::int64_t length);

// What is known of a compilation before it is read.
struct ReadRequest {
    std::array<std::uint8_t, 4> magic{};  // the profile's entry magic
    // The padded length of the emulator image, when it is known: the entries then start there,
    // or behind a splash there, and nowhere else. Unknown, they start at the first 4-aligned
    // offset from which well-formed headers of this magic chain exactly to the end of the file.
    std::optional<std::int64_t> emulatorLength;
};

// How much the reader holds at once; the defaults suit any file. Smaller values are for tests.
struct ReadLimits {
    std::size_t scanChunk = std::size_t{1} << 20;     // read at a time while looking for entries
    std::size_t headerChunk = std::size_t{64} << 10;  // read at a time for a header elsewhere
    // Chains of headers followed side by side while looking for the first entry, each a few
    // bytes; a file that needs more is given up on rather than held in memory.
    std::size_t maxChains = std::size_t{1} << 16;
};

enum class ReadProblem {
    None,
    CannotOpen,        // the file does not open (reason)
    CannotRead,        // a read failed (reason)
    NoEntry,           // no well-formed entry of this magic anywhere
    NoChain,           // entries, but no chain of them reaches the end: cut short or damaged
    TooManyChains,     // more chains of headers in play at once than ReadLimits::maxChains
    NotAtEmulatorEnd,  // no chain starts where the known emulator image ends, nor behind a splash
    Changed,           // the file changed while it was read
    Stopped,           // the block sink asked to stop
};

struct ReadResult {
    ReadProblem problem = ReadProblem::None;
    std::error_code reason;       // for CannotOpen and CannotRead
    std::int64_t length = 0;      // of the file
    std::int64_t firstEntry = 0;  // the offset of the first entry header, when found
    std::size_t entries = 0;      // entries handed to the sink
    std::int64_t bytesRead = 0;   // what the reader read of the file, the measure of its work

    bool ok() const { return problem == ReadProblem::None; }
};

// Called with each block in file order, as it is read; false stops the reading.
using BlockSink = std::function<bool(const Block&)>;

// Finds the first entry, then hands every block to the sink: the leading block (split into
// emulator image and splash when the emulator length says so) and each entry. The headers are
// read where they lie and the images skipped, so memory stays within ReadLimits whatever the
// file's length, and the work grows with the number of entries. Looking for the first entry
// when the emulator length is unknown follows every candidate chain side by side, each header
// once, so its work is linear in the file's length (bytesRead tells how much was read). Nothing
// is handed to the sink unless a chain reaching the end was found.
ReadResult ReadCompilation(const CompilationSource& source, const ReadRequest& request,
                           const BlockSink& sink, const ReadLimits& limits = {});

// The same for the regular file at path.
ReadResult ReadCompilationFile(const std::string& path, const ReadRequest& request,
                               const BlockSink& sink, const ReadLimits& limits = {});

}  // namespace core
