// Joining and splitting paths at the platform's directory separator.
#include "base/path.h"

namespace base {
namespace {

std::size_t LastSeparator(std::string_view path) {
    for (std::size_t at = path.size(); at > 0; --at) {
        if (IsPathSeparator(path[at - 1])) {
            return at - 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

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

std::string FolderOf(std::string_view path) {
    const std::size_t start = FileNameStart(path);
    if (start == 0) {
        return {};
    }
    if (start == 1) {
        return std::string(1, kPathSeparator);
    }
    return std::string(path.substr(0, start - 1));
}

}  // namespace base
