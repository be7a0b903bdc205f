// Fuzzing the compilation reader of --list: any bytes, either profile's magic, with or without
// a known emulator length. A listing that succeeds covers the bytes exactly, block by block.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cli/listing.h"
#include "core/build_profile.h"
#include "fuzz_input.h"

// Takes the profile and the optional emulator length from the front of the input and lists the
// rest as a compilation. A failed listing must hold no blocks. In a successful one, the running
// offset must meet the start of each block and finish at the size of the input, which rules out
// gaps and overlaps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t choice = in.byte();
    const core::BuildProfile& profile =
        (choice & 1) != 0 ? core::kQuenmarkProfile : core::kPellicorProfile;
    std::optional<std::int64_t> emulatorLength;
    if ((choice & 2) != 0) {
        // One byte times 4 gives multiples of 4 from 0 to 1020, small enough for short inputs to
        // reach.
        emulatorLength = static_cast<std::int64_t>(in.byte()) * 4;
    }
    // Starts after the choices already used: one byte, or two when a length was drawn.
    const std::span<const std::uint8_t> bytes(data + (size - in.remaining()), in.remaining());

    const cli::Listing listing = cli::ListCompilation(bytes, profile.entryMagic, emulatorLength);
    if (!listing.ok()) {
        FUZZ_CHECK(listing.blocks.empty());
        return 0;
    }
    std::int64_t offset = 0;
    bool entries = false;
    for (const cli::Block& block : listing.blocks) {
        FUZZ_CHECK(block.offset == offset);
        FUZZ_CHECK(block.length > 0);
        const bool entry = block.kind == cli::BlockKind::Bios ||
                           block.kind == cli::BlockKind::EmptySlot ||
                           block.kind == cli::BlockKind::Game;
        FUZZ_CHECK(entry || !entries);  // the leading blocks come first
        if (entry) {
            entries = true;
            FUZZ_CHECK(block.length == 64 + static_cast<std::int64_t>(block.header.imageLength));
            FUZZ_CHECK(block.header.title.size() <= 31);
        }
        const std::string line = cli::FormatBlock(block);
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        offset += block.length;
    }
    FUZZ_CHECK(offset == static_cast<std::int64_t>(bytes.size()));
    // Empty input may be listed successfully with no entry; other input needs at least one.
    FUZZ_CHECK(entries || bytes.empty());
    return 0;
}
