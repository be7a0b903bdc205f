// Reading UTF-8: where a well-formed sequence starts, how long it is, and which characters hide.
#include "base/utf8.h"

namespace base {

// The caller must pass at below text.size(), because the lead byte is read before any length
// check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // Range of the second byte only; some leads narrow it below, and later bytes keep 0x80 to
    // 0xBF. E0 80 80 fails because its second byte is under 0xA0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Checked before the following bytes are read, so a sequence cut off by the end of the text
    // gives 0 instead of a read past it.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        // A length of 0 must stop the loop, since at would no longer advance.
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

bool IsInvisibleFormatCharacter(std::string_view character) {
    if (character.size() == 2) {
        return character == "\xD8\x9C";  // U+061C
    }
    if (character.size() != 3) {
        return false;
    }
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
    const unsigned code = (at(0) & 0x0Fu) << 12 | (at(1) & 0x3Fu) << 6 | (at(2) & 0x3Fu);
    return (code >= 0x200B && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
           code == 0x2060 || (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

}  // namespace base
