// Joining and splitting paths at the platform's directory separator.
#include "base/path.h"

namespace base {
namespace {

// Counts down from the size and tests the byte before, so the unsigned index never passes below
// zero; an empty path skips the loop.
std::size_t LastSeparator(std::string_view path) {
    for (std::size_t at = path.size(); at > 0; --at) {
        if (IsPathSeparator(path[at - 1])) {
            return at - 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

// The separator is added unconditionally: an empty directory with "x" gives "/x" on POSIX, and a
// directory that already ends in a separator gets a second one.
std::string JoinPath(std::string_view directory, std::string_view fileName) {
    std::string path;
    path.reserve(directory.size() + 1 + fileName.size());
    path.append(directory);
    path.push_back(kPathSeparator);
    path.append(fileName);
    return path;
}

std::optional<SplitPathResult> SplitPath(std::string_view path) {
    const std::size_t cut = LastSeparator(path);
    if (cut == std::string_view::npos) {
        return std::nullopt;
    }
    return SplitPathResult{std::string(path.substr(0, cut)), std::string(path.substr(cut + 1))};
}

std::size_t FileNameStart(std::string_view path) {
    const std::size_t cut = LastSeparator(path);
    return cut == std::string_view::npos ? 0 : cut + 1;
}

std::size_t RootLength(std::string_view path) {
#ifdef _WIN32
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (drive) {
        // "C:\x" has a root of 3 characters, while "C:x", relative to the drive's current folder,
        // has one of 2.
        return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2;
    }
#endif
    return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

std::string FolderOf(std::string_view path) {
    const std::size_t start = FileNameStart(path);
    if (start == 0) {
        return {};
    }
    const std::size_t root = RootLength(path);
    if (start <= root) {
        return std::string(path.substr(0, root));  // a file in the root keeps the root
    }
    // Drops the separator too: "/a/b" has its name at 3 and a root of 1, so the first 2
    // characters, "/a", remain.
    return std::string(path.substr(0, start - 1));
}

std::filesystem::path ToFsPath(const std::string& path) {
#ifdef _WIN32
    // The char8_t string makes the library read the bytes as UTF-8; a plain std::string would go
    // through the narrow code page.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

std::string FromFsPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace base
