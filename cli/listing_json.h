// The blocks of a compilation as JSON, for scripts: one object per block.
#pragma once

#include <string>
#include <string_view>

#include "core/compilation_reader.h"

namespace cli {

// A JSON string of the bytes' text: each byte that is not part of well-formed UTF-8 becomes
// U+FFFD, and control characters are \u escapes, so that the document is always valid UTF-8.
std::string JsonString(std::string_view bytes);

// The members that name some bytes: "key": their text, and, when they are not valid UTF-8,
// "key_bytes": the bytes themselves as numbers, so that nothing is lost.
std::string JsonBytesMembers(std::string_view key, std::string_view bytes);

// One block: offset, kind, length and, for an entry, image length, flags by name and as a
// number, follow value, BIOS marker and title.
std::string JsonBlock(const core::Block& block);

// The name of a kind in JSON: "emulator_image", "leading_block", "splash", "bios",
// "empty_slot" or "game".
const char* JsonKindName(core::BlockKind kind);

}  // namespace cli
