// The manifest of a compilation: one JSON document that --extract writes beside the files it
// extracts and --list --json prints, and that --manifest builds from.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/build_profile.h"
#include "core/compilation_reader.h"

namespace cli {

// The document's "format": raised when a build would read an older document otherwise.
inline constexpr int kManifestFormat = 1;
inline constexpr std::string_view kManifestName = "manifest.json";

// What a build from the manifest makes of a block.
enum class BlockRole { Emulator, Splash, Bios1, Bios2, Game, EmptySlot };

// A block with its role, its number in the listing and the name of its file (empty for the empty
// slot, which the build makes itself).
struct PlacedBlock {
    core::Block block;
    BlockRole role = BlockRole::Game;
    std::string fileName;
};

// Gives the blocks of a compilation, in file order, the roles that build them again: a BIOS
// block is a BIOS slot only where a build puts one (first slot before the second, both before
// every game, with the header a build writes), and the empty slot only as the last block, behind
// a BIOS slot, with its header and bytes as a build writes them. Anything else an entry holds
// is built as a game of its own. A compilation that starts with no emulator image (one built
// with an empty image) gets an emulator image of no bytes in front. It hands on each block one
// behind the reader, once it knows whether another follows.
class BlockPlacer {
  public:
    // count: how many blocks the compilation holds, for the width of the files' numbers;
    // plainEmptySlot: whether the 16 KiB behind an empty slot's header are as a build writes them.
    BlockPlacer(std::size_t count, std::function<bool(const core::Block&)> plainEmptySlot);

    void add(const core::Block& block, const std::function<void(const PlacedBlock&)>& emit);
    void finish(const std::function<void(const PlacedBlock&)>& emit);

  private:
    void place(const core::Block& block, bool last,
               const std::function<void(const PlacedBlock&)>& emit);

    std::size_t count_;
    std::size_t width_;
    std::function<bool(const core::Block&)> plainEmptySlot_;
    std::optional<core::Block> pending_;
    std::size_t number_ = 0;
    bool gameSeen_ = false;
    bool bios1_ = false;
    bool bios2_ = false;
};

// The document, in three parts so that it can be written as the blocks are read: the opening
// with the format, the profile and the compilation's name; one line per block; the closing with
// the count of entries and the compilation's length.
std::string ManifestOpening(const core::BuildProfile& profile, std::string_view compilation);
// crc32: the block's CRC-32 as text; fileCrc32: that of the bytes of its file, which a build
// checks the file against. Each a member only when given.
std::string ManifestBlock(const PlacedBlock& placed, bool first, std::string_view crc32 = {},
                          std::string_view fileCrc32 = {});
std::string ManifestClosing(std::size_t entries, std::int64_t length);

// Whether the bytes behind the empty slot's header in the open compilation are the 16 KiB of
// 0xFF a build writes there.
bool IsPlainEmptySlot(std::FILE* compilation, const core::Block& block);

// Where the bytes of a block's file lie in the compilation, as offset and length: an entry's
// image without its header, any other block whole.
std::pair<std::int64_t, std::int64_t> FileStretchOf(const core::Block& block);

// The name of a role in the document's "kind"; the first block is an "emulator_image" or, when
// the reader could not tell a splash from it, a "leading_block".
const char* RoleName(BlockRole role, core::BlockKind kind);

}  // namespace cli
