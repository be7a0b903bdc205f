// The POSIX file layer's fast paths where the system has none of them (macOS, the BSDs,
// emscripten, or a Linux build made to test this path): named temporary files only, room taken
// by writing it, and the cache kept. The early writeback is in posix_writeback_*.cpp.
#include "posix_fast_paths.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "base/write_all.h"

namespace core::fs::fast {

int OpenUnnamed(int /*folderFd*/) {
    return -1;
}

bool NameUnnamed(int /*fd*/, int /*folderFd*/, const char* /*name*/) {
    errno = ENOTSUP;  // OpenUnnamed made no file to name
    return false;
}

int ReopenForReading(int /*fd*/) {
    errno = ENOTSUP;  // OpenUnnamed made no file to read back
    return -1;
}

bool RenameNoReplaceAt(int /*folderFd*/, const char* /*from*/, const char* /*to*/) {
    errno = ENOSYS;
    return false;
}

bool CanSyncFileSystem() {
    return false;
}

bool SyncFileSystem(int /*folderFd*/) {
    errno = ENOSYS;
    return false;
}

bool TakeRoom(int fd, off_t from, off_t length) {
    // Zeros written past the end take the room as fallocate would; a disk too full for them is
    // cut back to the file's own length, so the file is as it was.
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    for (off_t at = from; at < length;) {
        const auto count = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(kZeros.size()), length - at));
        if (!base::WriteAllAt(fd, kZeros.data(), count, static_cast<std::int64_t>(at))) {
            const int reason = errno;
            (void)ftruncate(fd, from);
            errno = reason;
            return false;
        }
        at += static_cast<off_t>(count);
    }
    return true;
}

bool LetGoOfCache(int /*fd*/) {
    return false;
}

}  // namespace core::fs::fast
