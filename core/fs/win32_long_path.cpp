// Extended-length paths for the Windows file layer: the full form of a long path, prefixed.
#include "win32_long_path.h"

#include <windows.h>

#include <string_view>

namespace core::fs {
namespace {

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The path as the system would read it without the prefix: GetFullPathNameW is the system's own
// normalisation, and a string operation that takes any length.
std::wstring FullForm(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return {};
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        return {};
    }
    full.resize(written);
    return full;
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

}  // namespace

std::wstring ExtendedLengthPath(std::wstring path) {
    if (path.empty() || StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\") ||
        StartsWith(path, L"//?/") || StartsWith(path, L"//./")) {
        return path;
    }
    const std::wstring full = FullForm(path);
    if (full.size() <= kOrdinaryPathLimit) {
        return path;
    }
    if (full.size() >= 3 && IsDriveLetter(full[0]) && full[1] == L':' && full[2] == L'\\') {
        return L"\\\\?\\" + full;
    }
    if (StartsWith(full, L"\\\\") && full.size() > 2 && full[2] != L'\\') {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return path;
}

}  // namespace core::fs
