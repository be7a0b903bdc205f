// Joining and splitting paths: the one place that knows the directory separator.
#pragma once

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

// Where the file name starts: after the last separator, or 0.
std::size_t FileNameStart(std::string_view path);

// The folder part of a path: empty when it has no separator, the root itself for a file in it.
std::string FolderOf(std::string_view path);

}  // namespace base
