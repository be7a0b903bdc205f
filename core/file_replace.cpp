// Replacing a file as a whole through a temporary file beside it.
#include "core/file_replace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/paths.h"

namespace core {
namespace {

constexpr int kMaxLinkHops = 40;           // as the kernel's own limit
constexpr std::size_t kMaxTempStem = 200;  // keeps the temporary name within NAME_MAX
constexpr int kTempAttempts = 100;

struct Location {
    std::string folder;
    std::string name;
};

Location LocationOf(const std::string& path) {
    const auto split = SplitPath(path);
    if (!split) {
        return {".", path};
    }
    return {split->directory.empty() ? std::string(1, kPathSeparator) : split->directory,
            split->fileName};
}

// ".name.xxxxxxxx.tmp": hidden, beside the file it stands in for, and told apart by its tail.
std::string TempNameFor(const std::string& name, std::mt19937& random) {
    std::uniform_int_distribution<unsigned> digit(0, 35);
    constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string temp(1, '.');
    temp.append(name, 0, kMaxTempStem);
    temp.push_back('.');
    for (int i = 0; i < 8; ++i) {
        temp.push_back(kDigits[digit(random)]);
    }
    temp += ".tmp";
    return temp;
}

// An unnamed file in the folder, where the system makes them: it vanishes with the process
// if the process is killed before it is named. It is named later through /proc, so without
// /proc the named way is taken from the start.
int OpenUnnamed(int folderFd) {
    if (access("/proc/self/fd", X_OK) != 0) {
        return -1;
    }
    return openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// A file may be replaced only where the user could write it in place: the folder's permission
// alone would let a rename replace a file the user may not change, and a file without any
// write bit is read-only even to a process that may write anywhere.
bool MayChange(const std::string& path, const struct stat& info) {
    return (info.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The permissions a replacement takes over: never set-user-ID, set-group-ID or sticky, which
// would make a program of another user's run with the rights of whoever replaced it.
constexpr mode_t kKeptModeBits = 0777;

}  // namespace

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
        if (length < 0) {
            return current;
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        if (!next.empty() && next.front() != kPathSeparator) {
            if (const auto split = SplitPath(current)) {
                next = JoinPath(split->directory, next);
            }
        }
        current = std::move(next);
    }
    return current;
}

std::string CanonicalName(const std::string& path) {
    const Location location = LocationOf(ResolveLinks(path));
    char* folder = realpath(location.folder.c_str(), nullptr);
    if (folder == nullptr) {
        return JoinPath(location.folder, location.name);
    }
    std::string result = JoinPath(folder, location.name);
    std::free(folder);
    return result;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

bool IsWritableFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !MayChange(path, info)) {
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

ReplacementFile::ReplacementFile(int fd, int folderFd, std::string tempName, std::string targetName)
    : fd_(fd),
      folderFd_(folderFd),
      tempName_(std::move(tempName)),
      targetName_(std::move(targetName)) {}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd_(other.fd_),
      folderFd_(other.folderFd_),
      tempName_(std::move(other.tempName_)),
      targetName_(std::move(other.targetName_)) {
    other.fd_ = -1;
    other.folderFd_ = -1;
    other.tempName_.clear();
}

ReplacementFile::~ReplacementFile() {
    Discard();
}

void ReplacementFile::Discard() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (folderFd_ >= 0) {
        if (!tempName_.empty()) {
            unlinkat(folderFd_, tempName_.c_str(), 0);
            tempName_.clear();
        }
        close(folderFd_);
        folderFd_ = -1;
    }
}

std::optional<ReplacementFile> ReplacementFile::Create(const std::string& target) {
    // A target that the system cannot take by its path could be neither checked nor read back.
    if (target.size() >= PATH_MAX) {
        return std::nullopt;
    }
    const Location location = LocationOf(target);
    struct stat existing {};
    const bool replacing = stat(target.c_str(), &existing) == 0;
    if (replacing && !MayChange(target, existing)) {
        return std::nullopt;
    }
    const int folderFd = open(location.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return std::nullopt;
    }
    const auto made = [&](int fd, std::string tempName) -> std::optional<ReplacementFile> {
        ReplacementFile file(fd, folderFd, std::move(tempName), location.name);
        if (replacing && fchmod(fd, existing.st_mode & kKeptModeBits) != 0) {
            return std::nullopt;
        }
        return file;
    };
    // 0666 lets the umask decide a new file's mode, as creating the file directly would.
    if (const int fd = OpenUnnamed(folderFd); fd >= 0) {
        return made(fd, "");
    }
    // File systems without unnamed files: a named one, which a kill leaves behind.
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        std::string name = TempNameFor(location.name, random);
        const int fd =
            openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return made(fd, std::move(name));
        }
        if (errno != EEXIST) {
            break;
        }
    }
    close(folderFd);
    return std::nullopt;
}

bool ReplacementFile::NameUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        std::string name = TempNameFor(targetName_, random);
        if (linkat(AT_FDCWD, self.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tempName_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool ReplacementFile::Commit() {
    if (fd_ < 0) {
        return false;
    }
    // An unnamed file gets its temporary name only now, complete and on disk, just before the
    // rename: only a kill between the two leaves it behind.
    const bool synced = fsync(fd_) == 0;
    const bool named = synced && (!tempName_.empty() || NameUnnamed());
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!named || !closed ||
        renameat(folderFd_, tempName_.c_str(), folderFd_, targetName_.c_str()) != 0) {
        Discard();
        return false;
    }
    tempName_.clear();
    fsync(folderFd_);  // the rename has happened; a failure here cannot be undone
    Discard();
    return true;
}

bool WriteAllAt(int fd, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t written = pwrite(fd, data.data(), data.size(), offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

bool RewriteInPlace(const std::string& path, std::string_view content) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    // Room for a longer content is taken before the first byte is overwritten: a disk too full
    // for it then leaves the file as it was instead of cut short after the new bytes.
    struct stat info {};
    const auto length = static_cast<off_t>(content.size());
    if (fstat(fd, &info) != 0 ||
        (length > info.st_size && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) != 0 &&
         errno != EOPNOTSUPP)) {
        close(fd);
        return false;
    }
    const bool written = WriteAllAt(fd, content, 0) &&
                         ftruncate(fd, static_cast<off_t>(content.size())) == 0 && fsync(fd) == 0;
    return close(fd) == 0 && written;
}

}  // namespace core
