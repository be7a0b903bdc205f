// Bytes as JSON text: strings that are always valid UTF-8, and the bytes themselves beside them.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// A JSON string of the bytes' text: each byte that is not part of well-formed UTF-8 becomes
// U+FFFD, and control characters are \u escapes, so that the document is always valid UTF-8.
std::string JsonString(std::string_view bytes);

// The members that name some bytes: "key": their text, and, when they are not valid UTF-8,
// "key_bytes": the bytes themselves as numbers, so that nothing is lost.
std::string JsonBytesMembers(std::string_view key, std::string_view bytes);

}  // namespace cli
