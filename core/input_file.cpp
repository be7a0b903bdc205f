// Opening the build's input files.
#include "core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/rom_entry.h"

namespace core {

UniqueFile OpenForReading(const std::string& path) {
    // Opened without blocking, so that a pipe without a writer does not hang the program; only
    // a regular file has an end and a length, so nothing else counts as opening.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    UniqueFile file(fdopen(fd, "rb"));
    if (!file) {
        close(fd);
    }
    return file;
}

std::int64_t FileLength(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool FitsEntry(std::int64_t length) {
    return length >= 0 && length <= kMaxImageLength;
}

}  // namespace core
