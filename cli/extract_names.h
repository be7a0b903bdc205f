// The names --extract gives the blocks of a compilation: the block's number and what it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/compilation_reader.h"

namespace cli {

// A title as a part of a file name that is safe on any file system a card is formatted with:
// every byte that is not part of a printable UTF-8 character, every bidirectional control and
// zero-width character (a name that shows otherwise than it is), and every character that FAT or
// NTFS refuses in a name ('/', '\', ':', '*', '?', '"', '<', '>', '|'), becomes '_', as do a
// leading dot or dash and a trailing dot or blank. Empty for an empty title.
std::string SafeNamePart(std::string_view title);

// "NN-what.ext": the block's number in the listing, at least width digits, then the emulator
// image, splash, BIOS slot (by its flags) or the game's title ("game" when it has none).
std::string BlockFileName(const core::Block& block, std::size_t number, std::size_t width);

}  // namespace cli
