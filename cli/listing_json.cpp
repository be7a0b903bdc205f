// Writing bytes as JSON strings.
#include "listing_json.h"

#include <cstdio>

#include "base/utf8.h"

namespace cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void AppendUnicodeEscape(std::string& out, unsigned value) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", value);
    out += escaped;
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

}  // namespace

std::string JsonString(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = base::Utf8SequenceLength(bytes, at);
        if (length == 0) {
            out += kReplacement;
            // Only one byte is passed, so those after it are looked at anew: E2 82 41 gives two
            // replacement characters, then A.
            ++at;
            continue;
        }
        const std::string_view character = bytes.substr(at, length);
        at += length;
        if (character == "\"" || character == "\\") {
            out += '\\';
            out += character;
        } else if (base::IsControlCharacter(character)) {
            // C1 controls too: valid JSON as they are, but not safe on a terminal.
            const auto lead = static_cast<unsigned char>(character[0]);
            AppendUnicodeEscape(out, length == 1 ? lead : static_cast<unsigned char>(character[1]));
        } else {
            out += character;
        }
    }
    return out + "\"";
}

std::string JsonBytesMembers(std::string_view key, std::string_view bytes) {
    std::string out = JsonString(key) + ": " + JsonString(bytes);
    // The text alone would lose malformed bytes: for key title, 41 FF reads as A and U+FFFD, and
    // title_bytes adds [65, 255].
    if (!base::IsValidUtf8(bytes)) {
        out += ", " + JsonString(std::string(key) + "_bytes") + ": [";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Without the cast, FF would be written as -1 where char is signed.
            out += (i == 0 ? "" : ", ") + Number(static_cast<unsigned char>(bytes[i]));
        }
        out += "]";
    }
    return out;
}

}  // namespace cli
