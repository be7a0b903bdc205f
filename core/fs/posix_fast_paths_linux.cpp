// The Linux fast paths of the POSIX file layer: O_TMPFILE named and read back through
// /proc/self/fd, renameat2, sync_file_range, fallocate and posix_fadvise.
#include "posix_fast_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace core::fs::fast {

int OpenUnnamed(int folderFd) {
    // The file is named later through /proc, so without /proc the named way is taken from the
    // start.
    static const bool hasProc = access("/proc/self/fd", X_OK) == 0;
    if (!hasProc) {
        return -1;
    }
    return openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool NameUnnamed(int fd, int folderFd, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), folderFd, name, AT_SYMLINK_FOLLOW) == 0;
}

int ReopenForReading(int fd) {
    // Opening the descriptor's entry in /proc opens the file anew, with a mode of its own.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return open(self.c_str(), O_RDONLY | O_CLOEXEC);
}

bool RenameNoReplaceAt(int folderFd, const char* from, const char* to) {
    return renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0;
}

bool CanSyncFileSystem() {
    return true;
}

bool SyncFileSystem(int folderFd) {
    return syncfs(folderFd) == 0;
}

void StartWriteback(int fd, off_t offset, off_t length) {
    sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

bool TakeRoom(int fd, off_t /*from*/, off_t length) {
    return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0 || errno == EOPNOTSUPP;
}

bool LetGoOfCache(int fd) {
    return posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
}

}  // namespace core::fs::fast
