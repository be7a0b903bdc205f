// Joining and splitting paths: the one place that knows the directory separator.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace base {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Whether a byte separates folders: on Windows '/' does too, as the system takes it.
constexpr bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// directory + separator + fileName, never cut short.
std::string JoinPath(std::string_view directory, std::string_view fileName);

struct SplitPathResult {
    std::string directory;  // text before the last separator (may be empty: "/x" gives "")
    std::string fileName;   // text after it
};

// Splits at the last separator; nothing when the path has none.
std::optional<SplitPathResult> SplitPath(std::string_view path);

// The length of the root a path starts with: "/" on POSIX; "C:\\", "C:" or "\\" on Windows; 0 for a
// relative path.
std::size_t RootLength(std::string_view path);

// Where the file name starts: after the last separator, or 0.
std::size_t FileNameStart(std::string_view path);

// The folder part of a path: empty when it has no separator, the root itself for a file in it.
std::string FolderOf(std::string_view path);

// A path of UTF-8 bytes as the standard library's path and back, without the narrow code page
// in between (on Windows that page need not be UTF-8; on POSIX the bytes pass as they are).
std::filesystem::path ToFsPath(const std::string& path);
std::string FromFsPath(const std::filesystem::path& path);

}  // namespace base
