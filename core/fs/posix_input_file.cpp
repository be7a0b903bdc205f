// The inputs of a build on POSIX systems: files held open by descriptor, what identifies them,
// how many may be held, and their paths made absolute against one look-up of the current folder.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/path.h"
#include "core/fs/file_system.h"

namespace core::fs {
namespace {

// Descriptors kept free beside the held inputs: the output and its folder, the settings file,
// the standard streams, and what the C library opens for itself.
constexpr rlim_t kReserve = 64;
// The most inputs held, whatever the system would allow.
constexpr rlim_t kMostHeld = rlim_t{1} << 20;

FileFacts FactsFrom(const struct stat& info) {
    return {{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
            static_cast<std::int64_t>(info.st_size)};
}

}  // namespace

std::optional<FileFacts> FactsOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? std::optional(FactsFrom(info)) : std::nullopt;
}

std::optional<InputFile> InputFile::openFile(const std::string& path, std::error_code& reason) {
    // Opened without blocking, so that a pipe without a writer does not hang the program; only a
    // regular file has an end and a length, so nothing else counts as opening. The flag is left
    // on: a regular file's reads do not heed it, and clearing it would cost a call a file.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = {errno, std::generic_category()};
        return std::nullopt;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        reason = {errno, std::generic_category()};
    } else if (S_ISDIR(info.st_mode)) {
        reason = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(info.st_mode)) {
        reason = MakeErrorCode(FileProblem::NotRegularFile);
    } else {
        return InputFile(fd, FactsFrom(info));
    }
    close(fd);
    return std::nullopt;
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), facts_(other.facts_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) {
            close(static_cast<int>(handle_));
        }
        handle_ = std::exchange(other.handle_, -1);
        facts_ = other.facts_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}

std::int64_t InputFile::readAt(void* data, std::size_t size, std::int64_t offset,
                               std::error_code& reason) const {
    const int fd = static_cast<int>(handle_);
    for (;;) {
        const ssize_t got = pread(fd, data, size, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::int64_t>(got);
        }
        if (errno == EAGAIN) {
            // A file system that does heed the flag on a regular file: it goes, and the read is
            // made again, waiting as any read of a file does.
            const int flags = fcntl(fd, F_GETFL);
            if (flags >= 0 && (flags & O_NONBLOCK) != 0 &&
                fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
                continue;
            }
        } else if (errno == EINTR) {
            continue;
        }
        reason = {errno, std::generic_category()};
        return -1;
    }
}

std::size_t InputsToHold() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    const rlim_t wanted = std::min(limit.rlim_max, kMostHeld + kReserve);
    if (limit.rlim_cur < wanted) {
        struct rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    const rlim_t usable = std::min(limit.rlim_cur, kMostHeld + kReserve);
    return usable > kReserve ? static_cast<std::size_t>(usable - kReserve) : 0;
}

std::optional<std::string> AbsolutePath(const std::string& path,
                                        const std::optional<std::string>& here) {
    if (!path.empty() && path.front() == base::kPathSeparator) {
        return path;
    }
    if (!here) {
        return std::nullopt;
    }
    return *here == "/" ? "/" + path : base::JoinPath(*here, path);
}

}  // namespace core::fs
