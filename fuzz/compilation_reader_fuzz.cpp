// Fuzzing the streaming compilation reader behind --list and --extract: any bytes, either
// profile's magic, with or without a known emulator length, read in chunks of any size and with
// few or many chains at once. A reading that succeeds covers the bytes exactly, block by block,
// and starts where the format's own definition says; every block prints as one line.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/json_tree.h"
#include "cli/listing.h"
#include "cli/manifest_write.h"
#include "core/build_profile.h"
#include "core/compilation_reader.h"
#include "core/format.h"
#include "fuzz_input.h"

namespace {

using Bytes = std::span<const std::uint8_t>;
using Magic = std::array<std::uint8_t, 4>;

// Where the header at at ends with its image, if it is a well-formed entry, by DecodeEntryHeader.
std::optional<std::size_t> EntryEnd(Bytes bytes, std::size_t at, const Magic& magic) {
    if (bytes.size() - at < core::kEntryHeaderSize ||
        !std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
        return std::nullopt;
    }
    const auto header = core::DecodeEntryHeader(bytes.subspan(at).first<core::kEntryHeaderSize>());
    if (!header || header->imageLength % 4 != 0 ||
        header->imageLength > bytes.size() - at - core::kEntryHeaderSize) {
        return std::nullopt;
    }
    return at + core::kEntryHeaderSize + header->imageLength;
}

bool ChainsToEnd(Bytes bytes, std::size_t at, const Magic& magic) {
    while (at < bytes.size()) {
        const auto end = EntryEnd(bytes, at, magic);
        if (!end) {
            return false;
        }
        at = *end;
    }
    return at == bytes.size();
}

// The first entry by the format's definition, found the slow way.
std::optional<std::int64_t> FirstEntry(Bytes bytes, const Magic& magic,
                                       std::optional<std::int64_t> emulatorLength) {
    std::vector<std::size_t> starts;
    if (emulatorLength) {
        for (const std::int64_t start : {*emulatorLength, *emulatorLength + core::kSplashSize}) {
            if (start < static_cast<std::int64_t>(bytes.size())) {
                starts.push_back(static_cast<std::size_t>(start));
            }
        }
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += 4) {
            starts.push_back(at);
        }
    }
    for (const std::size_t start : starts) {
        if (ChainsToEnd(bytes, start, magic)) {
            return static_cast<std::int64_t>(start);
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t choice = in.byte();
    const core::BuildProfile& profile =
        (choice & 1) != 0 ? core::kQuenmarkProfile : core::kPellicorProfile;
    std::optional<std::int64_t> emulatorLength;
    if ((choice & 2) != 0) {
        emulatorLength = static_cast<std::int64_t>(in.byte()) * 4;
    }
    core::ReadLimits limits;
    if ((choice & 4) != 0) {
        limits.scanChunk = 64 + in.below(512);
        limits.headerChunk = 64 + in.below(512);
    }
    if ((choice & 8) != 0) {
        limits.maxChains = 1 + in.below(8);
    }
    const Bytes bytes(data + (size - in.remaining()), in.remaining());

    std::vector<core::Block> blocks;
    const core::ReadResult result = core::ReadCompilation(
        core::SourceOf(bytes), {profile.entryMagic, emulatorLength},
        [&](const core::Block& block) {
            blocks.push_back(block);
            return true;
        },
        limits);

    // Nothing is guessed and nothing missed: with every chain followed the answer is the one
    // of the definition; a reader that had to leave chains out says so, and never picks a later
    // start than the definition's.
    const auto expected = FirstEntry(bytes, profile.entryMagic, emulatorLength);
    if (result.problem == core::ReadProblem::TooManyChains) {
        FUZZ_CHECK(limits.maxChains < bytes.size() / 4);
        FUZZ_CHECK(blocks.empty());
        return 0;
    }
    FUZZ_CHECK(result.ok() == expected.has_value());
    FUZZ_CHECK(result.bytesRead <= 4 * static_cast<std::int64_t>(bytes.size()) + (1 << 20));
    if (!result.ok()) {
        FUZZ_CHECK(blocks.empty());
        return 0;
    }
    FUZZ_CHECK(result.firstEntry == *expected);

    std::int64_t offset = 0;
    std::size_t entries = 0;
    for (const core::Block& block : blocks) {
        FUZZ_CHECK(block.offset == offset);
        FUZZ_CHECK(block.length > 0);
        FUZZ_CHECK(core::IsEntry(block.kind) || entries == 0);  // the leading blocks come first
        if (core::IsEntry(block.kind)) {
            ++entries;
            FUZZ_CHECK(block.length == 64 + static_cast<std::int64_t>(block.header.imageLength));
            FUZZ_CHECK(block.header.title.size() <= 31);
            FUZZ_CHECK(block.kind == core::EntryKind(block.header));
        } else {
            FUZZ_CHECK(offset + block.length <= result.firstEntry);
        }
        const std::string line = cli::FormatBlock(block);
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        FUZZ_CHECK(cli::UnescapeTitle(cli::EscapeTitle(block.header.title)) == block.header.title);
        offset += block.length;
    }
    FUZZ_CHECK(offset == static_cast<std::int64_t>(bytes.size()));
    FUZZ_CHECK(entries == result.entries && entries > 0);

    // The manifest of whatever was read is JSON, one line a block, whatever the titles hold.
    std::string manifest = cli::ManifestOpening(profile, "fuzz.gba");
    cli::BlockPlacer placer(blocks.size(), [](const core::Block&) { return true; });
    bool first = true;
    const auto emit = [&](const cli::PlacedBlock& placed) {
        const std::string line = cli::ManifestBlock(placed, first);
        FUZZ_CHECK(line.find('\n', first ? 0 : 2) == std::string::npos);
        manifest += line;
        first = false;
    };
    for (const core::Block& block : blocks) {
        placer.add(block, emit);
    }
    placer.finish(emit);
    manifest += cli::ManifestClosing(result.entries, result.length);
    FUZZ_CHECK(std::holds_alternative<cli::JsonValue>(cli::ParseJson(manifest)));
    return 0;
}
