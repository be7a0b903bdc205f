// UTF-8 and UTF-16 through the system's own converters.
#include "text_utf16.h"

#include <windows.h>

namespace platform::win32 {

// Size is in bytes here and the count that comes back is in UTF-16 units: "é" is 2 bytes in and 1
// unit out.
std::wstring Utf16(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // With no buffer the call only measures. As the length is explicit, no terminator is counted,
    // so the second call fills the string exactly.
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), count);
    return text;
}

std::string Utf8(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    // Input counts units, output bytes: a surrogate pair is 2 in, 4 out.
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), count, nullptr, nullptr);
    return text;
}

}  // namespace platform::win32
