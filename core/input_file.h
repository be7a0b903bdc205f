// Opening the build's input files: owned FILE handles and the checks every input shares.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace core {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for binary reading ("rb"). Only a regular file opens: a folder, a device or a
// pipe has no length to store and might never end, so it is treated like a missing file.
UniqueFile OpenForReading(const std::string& path);

// The length of an open file, or -1 when it cannot be measured. Does not move the position.
std::int64_t FileLength(std::FILE* file);

// Whether a file of this length can be stored behind an entry header.
bool FitsEntry(std::int64_t length);

}  // namespace core
