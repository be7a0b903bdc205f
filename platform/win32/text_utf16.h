// The layer's UTF-8 bytes and Windows' UTF-16, converted only at the host's edge.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// Invalid UTF-8 becomes U+FFFD, as MultiByteToWideChar makes it.
std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

}  // namespace platform::win32
