// Writing the manifest of a compilation as JSON text.
#include "manifest_write.h"

#include <algorithm>
#include <vector>

#include "core/format.h"
#include "extract_names.h"
#include "listing.h"
#include "listing_json.h"

namespace cli {
namespace {

// Turns the blocks of a compilation into the text of its JSON manifest, one block at a time. The
// caller hands blocks to BlockPlacer::add in file order and calls finish after the last; each
// comes back through emit with a role and, where it has one, a file name, one step late because
// the last block is judged differently. ManifestBlock makes one line of each placed block. The
// text of ManifestOpening, these lines and ManifestClosing form one document when joined in that
// order.
std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// The flags by the listing's names, bits without a name as one hexadecimal number.
std::string FlagsArray(std::uint16_t flags) {
    std::string out = "[";
    const std::string names = FlagNames(flags);
    // A lone "-" stands for no names and gives "[]". The end of the string counts as a last comma,
    // so for "a,b" start goes 0, 2, 4 and the loop stops once it is past the size, 3.
    for (std::size_t start = 0; names != "-" && start <= names.size();) {
        const std::size_t comma = std::min(names.find(',', start), names.size());
        out += (start == 0 ? "" : ", ") + JsonString(names.substr(start, comma - start));
        start = comma + 1;
    }
    return out + "]";
}

// The header a build writes for a BIOS slot: nothing but its length and the slot's flags.
bool IsSlotHeader(const core::EntryHeader& header, std::uint16_t flags) {
    return header.flags == flags && header.followValue == 0 && header.biosMarker == 1 &&
           header.title.empty();
}

}  // namespace

namespace {

std::size_t NumberWidth(std::size_t count) {
    // Numbers start at 0, so the highest is count - 1: 100 blocks need two digits and 101 need
    // three. A count of 0 is caught first because the unsigned subtraction would wrap.
    return std::max<std::size_t>(2, std::to_string(count == 0 ? 0 : count - 1).size());
}

}  // namespace

BlockPlacer::BlockPlacer(std::size_t count, std::function<bool(const core::Block&)> plainEmptySlot)
    : count_(count), width_(NumberWidth(count)), plainEmptySlot_(std::move(plainEmptySlot)) {}

void BlockPlacer::add(const core::Block& block,
                      const std::function<void(const PlacedBlock&)>& emit) {
    if (number_ == 0 && !pending_ && block.kind != core::BlockKind::LeadingBlock &&
        block.kind != core::BlockKind::EmulatorImage) {
        // A compilation built with an empty emulator image starts with its splash or first
        // entry. Its manifest still starts with the emulator image, of no bytes, so that a build
        // from it gives the same compilation again rather than one with this folder's image.
        width_ = NumberWidth(count_ + 1);
        // The added image takes number 0 and the first real block number 1, so width_ has to grow
        // before this call names a file: 100 blocks become 101 and need three digits.
        place({0, 0, core::BlockKind::EmulatorImage, {}}, false, emit);
    }
    if (pending_) {
        // Another block has arrived, so the one held back is not the last.
        place(*pending_, false, emit);
    }
    pending_ = block;
}

void BlockPlacer::finish(const std::function<void(const PlacedBlock&)>& emit) {
    if (pending_) {
        place(*pending_, true, emit);
        pending_.reset();
    }
}

void BlockPlacer::place(const core::Block& block, bool last,
                        const std::function<void(const PlacedBlock&)>& emit) {
    PlacedBlock placed{block, BlockRole::Game, {}};
    switch (block.kind) {
        case core::BlockKind::LeadingBlock:
        case core::BlockKind::EmulatorImage:
            placed.role = BlockRole::Emulator;
            break;
        case core::BlockKind::Splash:
            placed.role = BlockRole::Splash;
            break;
        case core::BlockKind::Bios:
            // Slot 1 is refused once slot 2 is taken, while slot 2 may come without slot 1. A BIOS
            // block that fits neither stays a game and sets gameSeen_ below, so BIOS blocks after
            // it are games too.
            if (!gameSeen_ && !bios1_ && !bios2_ && IsSlotHeader(block.header, 0)) {
                placed.role = BlockRole::Bios1;
                bios1_ = true;
            } else if (!gameSeen_ && !bios2_ && IsSlotHeader(block.header, core::FLAG_GAMEGEAR)) {
                placed.role = BlockRole::Bios2;
                bios2_ = true;
            }
            break;
        case core::BlockKind::EmptySlot:
            // plainEmptySlot_ stands last so that it is called only for a block that has passed
            // the other tests. An empty slot that fails one of them keeps the role Game.
            if (last && (bios1_ || bios2_) && block.header.flags == 0 &&
                block.header.followValue == 0 && plainEmptySlot_(block)) {
                placed.role = BlockRole::EmptySlot;
            }
            break;
        case core::BlockKind::Game:
            break;
    }
    gameSeen_ = gameSeen_ || placed.role == BlockRole::Game;
    if (placed.role != BlockRole::EmptySlot) {
        // An entry built as a game is named as one, by its title.
        core::Block named = block;
        if (placed.role == BlockRole::Game) {
            // Only the copy changes its kind; placed.block keeps the reader's, which ManifestBlock
            // reads later.
            named.kind = core::BlockKind::Game;
        }
        placed.fileName = BlockFileName(named, number_, width_);
    }
    ++number_;
    emit(placed);
}

bool IsPlainEmptySlot(std::FILE* compilation, const core::Block& block) {
    if (compilation == nullptr) {
        return false;
    }
    const core::CompilationSource source = core::SourceOf(compilation, block.offset + block.length);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(core::kEmptySlotSize));
    std::error_code reason;
    const std::int64_t read = source.readAt(
        bytes, block.offset + static_cast<std::int64_t>(core::kEntryHeaderSize), reason);
    // Only a read of the full size reaches the comparison, so reason needs no look of its own.
    return read == core::kEmptySlotSize &&
           std::all_of(bytes.begin(), bytes.end(),
                       [](std::uint8_t b) { return b == core::kEmptySlotByte; });
}

std::pair<std::int64_t, std::int64_t> FileStretchOf(const core::Block& block) {
    if (core::IsEntry(block.kind)) {
        return {block.offset + static_cast<std::int64_t>(core::kEntryHeaderSize),
                block.header.imageLength};
    }
    return {block.offset, block.length};
}

const char* RoleName(BlockRole role, core::BlockKind kind) {
    switch (role) {
        case BlockRole::Emulator:
            return kind == core::BlockKind::LeadingBlock ? "leading_block" : "emulator_image";
        case BlockRole::Splash:
            return "splash";
        case BlockRole::Bios1:
        case BlockRole::Bios2:
            // Both slots share this name; ManifestBlock tells them apart by the "slot" member.
            return "bios";
        case BlockRole::Game:
            return "game";
        case BlockRole::EmptySlot:
            return "empty_slot";
    }
    return "game";
}

std::string ManifestOpening(const core::BuildProfile& profile, std::string_view compilation) {
    return "{\n  \"format\": " + Number(kManifestFormat) +
           ",\n  \"profile\": " + JsonString(profile.windowTitle) + ",\n  " +
           JsonBytesMembers("compilation", compilation) + ",\n  \"blocks\": [\n";
}

std::string ManifestBlock(const PlacedBlock& placed, bool first, std::string_view crc32,
                          std::string_view fileCrc32) {
    const core::Block& block = placed.block;
    // The comma goes in front of the line, so a block can be written without knowing whether
    // another follows; first must be true for the first block alone.
    std::string out = first ? "    {" : ",\n    {";
    out += "\"kind\": \"" + std::string(RoleName(placed.role, block.kind)) + "\"";
    if (!placed.fileName.empty()) {
        out += ", \"file\": " + JsonString(placed.fileName);
    }
    switch (placed.role) {
        case BlockRole::Bios1:
        case BlockRole::Bios2:
            out += placed.role == BlockRole::Bios1 ? ", \"slot\": 1" : ", \"slot\": 2";
            break;
        case BlockRole::Game: {
            const core::EntryHeader& header = block.header;
            out += ", " + JsonBytesMembers("title", header.title) +
                   ", \"flags\": " + FlagsArray(header.flags) +
                   ", \"follow_value\": " + Number(header.followValue);
            break;
        }
        default:
            break;
    }
    out += ", \"offset\": " + Number(block.offset) + ", \"length\": " + Number(block.length);
    if (core::IsEntry(block.kind)) {
        out += ", \"image_length\": " + Number(block.header.imageLength);
        // For a BIOS slot the marker is already known to be 1, as IsSlotHeader asks for it.
        if (placed.role == BlockRole::Game) {
            out += ", \"bios_marker\": " + Number(block.header.biosMarker);
        }
    }
    if (!crc32.empty()) {
        out += ", \"crc32\": \"" + std::string(crc32) + "\"";
    }
    if (!fileCrc32.empty()) {
        out += ", \"file_crc32\": \"" + std::string(fileCrc32) + "\"";
    }
    return out + "}";
}

std::string ManifestClosing(std::size_t entries, std::int64_t length) {
    // Starts with a line break because ManifestBlock ends its text without one.
    return "\n  ],\n  \"entries\": " + Number(static_cast<std::int64_t>(entries)) +
           ",\n  \"length\": " + Number(length) + "\n}\n";
}

}  // namespace cli
