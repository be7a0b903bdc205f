// Joining and splitting paths at the platform's directory separator.
#include "core/paths.h"

namespace core {

// Joins a folder and file name with one separator, and cuts a path at its last; a separator-free
// file name survives the round trip.
std::string JoinPath(std::string_view directory, std::string_view fileName) {
    std::string path;
    path.reserve(directory.size() + 1 + fileName.size());
    path.append(directory);
    path.push_back(kPathSeparator);
    path.append(fileName);
    return path;
}

// "/a" gives an empty directory, "a/" an empty file name, "a" nothing.
std::optional<SplitPathResult> SplitPath(std::string_view path) {
    const std::size_t cut = path.rfind(kPathSeparator);
    if (cut == std::string_view::npos) {
        return std::nullopt;
    }
    return SplitPathResult{std::string(path.substr(0, cut)), std::string(path.substr(cut + 1))};
}

}  // namespace core
