// Checking a manifest's file names and finding their files.
#include "manifest_names.h"

#include <algorithm>

#include "base/path.h"

namespace cli {

std::string RefusedManifestName(std::string_view name) {
    if (name.empty()) {
        return "is empty";
    }
    // Before the root: "C:x" is relative to the current folder of drive C, no root of ours.
    if (name.find(':') != std::string_view::npos) {
        return "holds a ':', which Windows reads as a drive or a stream";
    }
    if (name.front() == '/' || base::RootLength(name) != 0) {
        return "is absolute: name the file relative to the manifest's folder";
    }
    if (name.find('\\') != std::string_view::npos) {
        return "holds a '\\': folders are separated by '/'";
    }
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") {
            return "leaves the manifest's folder: name a file in it or below it";
        }
        start = end + 1;
    }
    return {};
}

std::string ManifestFilePath(std::string_view folder, std::string_view name) {
    return folder.empty() ? std::string(name) : base::JoinPath(folder, name);
}

}  // namespace cli
