// Showing the blocks of a compilation: one line per block, with its title escaped for a terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/compilation_reader.h"

namespace cli {

const char* KindName(core::BlockKind kind);

// One block as one line: offset, kind, length and, for an entry, flags, follow value, BIOS
// marker and title.
std::string FormatBlock(const core::Block& block);

// The names of the flags set, comma-separated, the bits without a name last as one hexadecimal
// number; "-" for none.
std::string FlagNames(std::uint16_t flags);

// Bytes as text that is safe on a terminal and stays one line: each byte that is not part of a
// printable UTF-8 character (a control, a bidirectional control or a zero-width character, or a
// malformed sequence) as \xHH, a backslash and each character of guarded after a backslash.
std::string Escape(std::string_view bytes, std::string_view guarded);

// A title's bytes as text that is safe on a terminal and stays one line: each byte that is not
// part of a printable UTF-8 character as \xHH, a quote or backslash after a backslash. The
// listing shows it between double quotes.
std::string EscapeTitle(std::string_view title);

// The bytes of a title written as EscapeTitle writes it (any other character standing for
// itself); nothing when a backslash starts no escape of those, or a \x00 would end the title.
std::optional<std::string> UnescapeTitle(std::string_view text);

}  // namespace cli
