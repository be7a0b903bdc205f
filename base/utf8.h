// Reading UTF-8: titles are cut and checked by whole characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// Length of the well-formed UTF-8 sequence that starts at text[at] (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

// Whether a byte continues a UTF-8 sequence (10xxxxxx) rather than starting one.
constexpr bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

}  // namespace base
