// Reading UTF-8: titles are cut and checked by whole characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// Length of the well-formed UTF-8 sequence that starts at text[at] (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

bool IsValidUtf8(std::string_view text);

// Whether one well-formed character (as Utf8SequenceLength measures it) is a control character:
// C0 (below 0x20), DEL, or C1 (U+0080 to U+009F, where 0x9B starts a terminal command as
// ESC [ does).
constexpr bool IsControlCharacter(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    return lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

// Whether one well-formed character is invisible and changes how the text around it is shown:
// the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which
// can move the text after them to before them on the screen, and the zero-width characters
// (U+200B to U+200D, U+2060, U+FEFF), which hide a difference between two texts.
bool IsInvisibleFormatCharacter(std::string_view character);

// Whether a byte continues a UTF-8 sequence (10xxxxxx) rather than starting one.
constexpr bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

}  // namespace base
