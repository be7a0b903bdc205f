// Conversions between the layer's byte strings and wxString.
#include "text_bytes.h"

#include <cstdint>

#include <wx/strconv.h>

namespace platform::wx {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid UTF-8 sequence at the start of `s`, 0 when it is not one.
std::size_t ValidSequence(std::string_view s, char32_t* code) {
    // Reads the first byte without a size check, so `s` must not be empty; DisplayText calls it
    // only while bytes remain.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms and F5 upwards only codes past U+10FFFF, so they
    // fall through to 0 along with stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (b & 0x3F);
    }
    // The first byte alone cannot rule out these cases: E0 80 80 decodes to 0, below the 0x800 a
    // three-byte form must reach, and ED A0 80 decodes to the surrogate 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *code = value;
    return length;
}

}  // namespace

wxString DisplayText(std::string_view bytes) {
    wxString text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t code = 0;
        std::size_t used = ValidSequence(bytes, &code);
        if (used == 0) {
            code = kReplacement;
            // Stepping by one byte keeps the loop moving and retries at the next byte: a cut-off
            // E2 82 shows as two replacement characters, and a letter after it survives.
            used = 1;
        }
        text += wxUniChar(static_cast<std::uint32_t>(code));
        bytes.remove_prefix(used);
    }
    return text;
}

std::string TextBytes(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

std::string PathBytes(const wxString& path) {
    const wxCharBuffer bytes = path.mb_str(*wxConvFileName);
    // An empty result for a path that has characters means the conversion failed; the name then
    // goes out as UTF-8 instead of being lost.
    if (bytes.data() == nullptr || (bytes.length() == 0 && !path.empty())) {
        return TextBytes(path);
    }
    return std::string(bytes.data(), bytes.length());
}

}  // namespace platform::wx
