// The file-system seam on POSIX systems: descriptors, *at calls relative to a held folder,
// temporary files named beside their target, fsync, renames, fstat identities and the names a
// folder lists. Only what every POSIX system has; what Linux does better is in the fast paths
// (posix_fast_paths.h).
#include "core/fs/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <random>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "base/ascii.h"
#include "base/path.h"
#include "base/uninitialized.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "base/write_all.h"
#include "posix_fast_paths.h"
#include "same_file_keys.h"
#include "temp_name.h"

namespace core::fs {
namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

struct Location {
    std::string folder;
    std::string name;
};

Location LocationOf(const std::string& path) {
    const auto split = base::SplitPath(path);
    if (!split) {
        return {".", path};
    }
    return {split->directory.empty() ? std::string(1, base::kPathSeparator) : split->directory,
            split->fileName};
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

// The process's own locale may be anything ("C" folds only ASCII); names are UTF-8 bytes.
locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

char32_t DecodeUtf8(std::string_view sequence) {
    if (sequence.size() == 1) {
        return static_cast<unsigned char>(sequence[0]);
    }
    const unsigned char lead = static_cast<unsigned char>(sequence[0]);
    char32_t point = lead & (0x7f >> sequence.size());
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        point = (point << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3f);
    }
    return point;
}

void AppendUtf8(std::string& text, char32_t point) {
    const auto byte = [](char32_t value) { return static_cast<char>(value); };
    if (point < 0x80) {
        text += byte(point);
    } else if (point < 0x800) {
        text += byte(0xc0 | (point >> 6));
        text += byte(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        text += byte(0xe0 | (point >> 12));
        text += byte(0x80 | ((point >> 6) & 0x3f));
        text += byte(0x80 | (point & 0x3f));
    } else {
        text += byte(0xf0 | (point >> 18));
        text += byte(0x80 | ((point >> 12) & 0x3f));
        text += byte(0x80 | ((point >> 6) & 0x3f));
        text += byte(0x80 | (point & 0x3f));
    }
}

char32_t FoldPoint(char32_t point) {
    if (point < 0x80 || Utf8Locale() == locale_t{}) {
        return point < 0x80 ? static_cast<char32_t>(base::UpperAscii(static_cast<char>(point)))
                            : point;
    }
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(point), Utf8Locale()));
}

std::optional<std::string> RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        return std::nullopt;
    }
    return std::string(real.get());
}

std::vector<std::string> Components(const std::string& absolute) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < absolute.size()) {
        std::size_t end = absolute.find(base::kPathSeparator, start);
        if (end == std::string::npos) {
            end = absolute.size();
        }
        if (end > start) {
            parts.push_back(absolute.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::optional<std::unordered_set<std::string>> FolderEntries(const std::string& folder) {
    struct Closer {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    const std::unique_ptr<DIR, Closer> dir(opendir(folder.c_str()));
    if (!dir) {
        return std::nullopt;
    }
    std::unordered_set<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        names.emplace(entry->d_name);
    }
    return names;
}

// Two absolute names without links or dots that differ only in letter case are one file when,
// at each place where their spellings differ, the folder does not hold both spellings: a
// case-ignoring file system keeps one spelling of a name, a case-keeping one lists each.
bool SpellingsOfOneName(const std::string& a, const std::string& b) {
    if (FoldCase(a) != FoldCase(b)) {
        return false;
    }
    const std::vector<std::string> partsA = Components(a);
    const std::vector<std::string> partsB = Components(b);
    if (partsA.size() != partsB.size()) {
        return false;
    }
    std::string folder(1, base::kPathSeparator);
    for (std::size_t i = 0; i < partsA.size(); ++i) {
        if (partsA[i] != partsB[i]) {
            const auto entries = FolderEntries(folder);
            if (!entries || (entries->contains(partsA[i]) && entries->contains(partsB[i]))) {
                return false;
            }
        }
        folder =
            base::JoinPath(folder == std::string(1, base::kPathSeparator) ? "" : folder, partsA[i]);
    }
    return true;
}

// Whether the folder finds its entry name under the name's other letter case: nothing when
// the name has no letter to swap.
std::optional<bool> IgnoresCaseOf(const std::string& folder, const std::string& name,
                                  const std::unordered_set<std::string>& entries) {
    std::string swapped = name;
    for (char& c : swapped) {
        c = base::LowerAscii(c) == c ? base::UpperAscii(c) : base::LowerAscii(c);
    }
    if (swapped == name) {
        return std::nullopt;
    }
    if (entries.contains(swapped)) {
        return false;  // both spellings listed: two files
    }
    struct stat info {};
    return stat(base::JoinPath(folder, swapped).c_str(), &info) == 0;
}

// Tells the system that the cached bytes of a file about to be replaced are not needed again.
// Its memory then goes to the new file's bytes as they are written, as it would had the file been
// cut to nothing first; left to wait for the rename, a large output makes the new one take its
// pages elsewhere, which on a virtual machine that hands free memory back costs twice the write.
// The file itself is not changed.
void LetGoOfCache(const std::string& path) {
    const base::UniqueFd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (file && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        fast::LetGoOfCache(file.get());
    }
}

// The reason of the system call that just failed.
std::error_code SystemError() {
    return {errno, std::generic_category()};
}

FileIdentity IdentityFrom(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

// --- Reading ------------------------------------------------------------------------------

UniqueFile OpenForReading(const std::string& path) {
    std::error_code reason;
    return OpenForReading(path, reason);
}

UniqueFile OpenForReading(const std::string& path, std::error_code& reason) {
    // Opened without blocking, so that a pipe without a writer does not hang the program; only
    // a regular file has an end and a length, so nothing else counts as opening.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = SystemError();
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        reason = SystemError();
    } else if (S_ISDIR(info.st_mode)) {
        reason = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(info.st_mode)) {
        reason = MakeErrorCode(FileProblem::NotRegularFile);
    } else if (const int flags = fcntl(fd, F_GETFL);
               flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        reason = SystemError();
    } else if (UniqueFile file(fdopen(fd, "rb")); file) {
        return file;
    } else {
        reason = SystemError();
    }
    close(fd);
    return nullptr;
}

std::int64_t LengthOf(std::FILE* file) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

std::ptrdiff_t ReadAt(std::FILE* file, void* data, std::size_t size, std::int64_t offset) {
    for (;;) {
        const ssize_t got = pread(fileno(file), data, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

std::int64_t SeekToEnd(std::FILE* file) {
    if (fseeko(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const off_t length = ftello(file);
    return length < 0 ? -1 : static_cast<std::int64_t>(length);
}

std::int64_t ReadAt(std::FILE* file, void* data, std::size_t size, std::int64_t offset,
                    std::error_code& reason) {
    for (;;) {
        const ssize_t got = pread(fileno(file), data, size, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::int64_t>(got);
        }
        if (errno != EINTR) {
            reason = SystemError();
            return -1;
        }
    }
}

// --- Reading back -------------------------------------------------------------------------

struct DiskReader::State {
    base::UniqueFd file;
    std::int64_t length = 0;
    bool fromDisk = false;
    std::unique_ptr<std::uint8_t[]> buffer;
};

DiskReader::DiskReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
DiskReader::DiskReader(DiskReader&& other) noexcept = default;
DiskReader::~DiskReader() = default;

std::optional<DiskReader> DiskReader::openFile(const std::string& path, std::error_code& reason) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = SystemError();
        return std::nullopt;
    }
    return fromDescriptor(fd, reason);
}

std::optional<DiskReader> DiskReader::fromDescriptor(int fd, std::error_code& reason) {
    auto state = std::make_unique<State>();
    state->file = base::UniqueFd(fd);
    struct stat info {};
    if (fstat(state->file.get(), &info) != 0) {
        reason = SystemError();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = MakeErrorCode(FileProblem::NotRegularFile);
        return std::nullopt;
    }
    // Only clean pages can be let go of: the bytes must be on the disk first. A failing fsync
    // is the disk's own answer, and says the file cannot be trusted.
    if (fsync(state->file.get()) != 0) {
        reason = SystemError();
        return std::nullopt;
    }
    state->fromDisk = fast::LetGoOfCache(state->file.get());
    state->length = static_cast<std::int64_t>(info.st_size);
    state->buffer = base::MakeUninitialized<std::uint8_t[]>(kChunk);
    return DiskReader(std::move(state));
}

std::int64_t DiskReader::length() const {
    return state_->length;
}

bool DiskReader::fromDisk() const {
    return state_->fromDisk;
}

std::optional<std::span<const std::uint8_t>> DiskReader::readAt(std::int64_t offset,
                                                                std::error_code& reason) {
    std::size_t got = 0;
    while (got < kChunk) {
        const ssize_t now = pread(state_->file.get(), state_->buffer.get() + got, kChunk - got,
                                  static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (now == 0) {
            break;
        }
        if (now < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = SystemError();
            return std::nullopt;
        }
        got += static_cast<std::size_t>(now);
    }
    return std::span<const std::uint8_t>(state_->buffer.get(), got);
}

// --- Names and identities -----------------------------------------------------------------

Kind KindOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return Kind::Missing;
    }
    return S_ISREG(info.st_mode)   ? Kind::Regular
           : S_ISDIR(info.st_mode) ? Kind::Folder
                                   : Kind::Other;
}

std::optional<std::string> AbsolutePath(const std::string& path) {
    const bool absolute = !path.empty() && path.front() == base::kPathSeparator;
    return AbsolutePath(path, absolute ? std::nullopt : CurrentDirectory());
}

std::error_code MakeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 ? std::error_code() : SystemError();
}

std::optional<std::vector<std::string>> FileNamesIn(const std::string& folder) {
    struct Closer {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    const std::unique_ptr<DIR, Closer> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // A link is taken for what it names, as opening it would.
        const Kind kind = KindOf(folder.empty() ? std::string(name) : base::JoinPath(folder, name));
        if (kind != Kind::Folder && kind != Kind::Missing) {
            names.emplace_back(name);
        }
    }
    return names;
}

std::error_code RemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0 ? std::error_code() : SystemError();
}

std::error_code RemoveEmptyFolder(const std::string& path) {
    return rmdir(path.c_str()) == 0 ? std::error_code() : SystemError();
}

std::error_code RemoveFileDurably(const std::string& path) {
    const Location location = LocationOf(path);
    const base::UniqueFd folder(open(location.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        return SystemError();
    }
    if (unlinkat(folder.get(), location.name.c_str(), 0) != 0 || fsync(folder.get()) != 0) {
        return SystemError();
    }
    return {};
}

bool IsLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::optional<std::string> CurrentDirectory() {
    const std::unique_ptr<char, decltype(&std::free)> here(getcwd(nullptr, 0), &std::free);
    if (!here) {
        return std::nullopt;
    }
    return std::string(here.get());
}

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
        if (!next.empty() && next.front() != base::kPathSeparator) {
            if (const auto split = base::SplitPath(current)) {
                next = base::JoinPath(split->directory, next);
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
        return base::JoinPath(location.folder, location.name);
    }
    std::string result = base::JoinPath(folder, location.name);
    std::free(folder);
    return result;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? std::optional(IdentityFrom(info)) : std::nullopt;
}

std::optional<FileIdentity> IdentityOf(std::FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 ? std::optional(IdentityFrom(info)) : std::nullopt;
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

// The temporary file and the folder it is named in, both held open: both names are taken
// relative to the folder, so a path as long as the system allows still works.
struct ReplacementFile::State {
    base::UniqueFd file;
    base::UniqueFd folder;
    std::string tempName;    // in the folder; empty while the file has no name
    std::string targetName;  // in the folder
    std::string folderPath;  // the folder as the target named it, for a parked file
    bool deferSync = false;  // DeferSync: the disk is waited for once, by SyncFolder

    ~State() { discard(); }

    // The file's bytes on the disk before it is named; with DeferSync, where one call later
    // syncs the whole file system, that call puts them there instead.
    bool flushFile() const {
        return (deferSync && fast::CanSyncFileSystem()) || fsync(file.get()) == 0;
    }

    void discard() {
        file.reset();
        if (folder && !tempName.empty()) {
            unlinkat(folder.get(), tempName.c_str(), 0);
        }
        tempName.clear();
        folder.reset();
    }

    // An unnamed file gets a hidden temporary name.
    bool nameUnnamed() {
        auto random = TempNameRandom(this);
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            std::string name = TempNameFor(targetName, random);
            if (fast::NameUnnamed(file.get(), folder.get(), name.c_str())) {
                tempName = std::move(name);
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
        return false;
    }
};

ReplacementFile::ReplacementFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept = default;
ReplacementFile::~ReplacementFile() = default;

std::optional<ReplacementFile> ReplacementFile::createBeside(const std::string& target,
                                                             bool linkIsName,
                                                             std::error_code& reason) {
    // A target that the system cannot take by its path could be neither checked nor read back.
    if (target.size() >= PATH_MAX) {
        reason = std::make_error_code(std::errc::filename_too_long);
        return std::nullopt;
    }
    const Location location = LocationOf(target);
    struct stat existing {};
    // A link that is only a name goes like a new name: what it points to is none of this file's.
    const bool replacing =
        (linkIsName ? lstat(target.c_str(), &existing) : stat(target.c_str(), &existing)) == 0 &&
        !S_ISLNK(existing.st_mode);
    if (replacing && !MayChange(target, existing)) {
        reason = std::make_error_code(std::errc::permission_denied);
        return std::nullopt;
    }
    auto state = std::make_unique<State>();
    state->targetName = location.name;
    state->folderPath = location.folder;
    state->folder.reset(open(location.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!state->folder) {
        reason = SystemError();
        return std::nullopt;
    }
    // 0666 lets the umask decide a new file's mode, as creating the file directly would.
    state->file.reset(fast::OpenUnnamed(state->folder.get()));
    if (!state->file) {
        // File systems without unnamed files: a named one, which a kill leaves behind.
        auto random = TempNameRandom(state.get());
        for (int attempt = 0; attempt < kTempAttempts && !state->file; ++attempt) {
            std::string name = TempNameFor(location.name, random);
            state->file.reset(openat(state->folder.get(), name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (state->file) {
                state->tempName = std::move(name);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (!state->file) {
            reason = SystemError();
            return std::nullopt;
        }
    }
    if (replacing && fchmod(state->file.get(), existing.st_mode & kKeptModeBits) != 0) {
        reason = SystemError();
        return std::nullopt;
    }
    if (replacing) {
        LetGoOfCache(target);
    }
    return ReplacementFile(std::move(state));
}

std::ptrdiff_t ReplacementFile::writeAt(const void* data, std::size_t size, std::int64_t offset,
                                        const WriteFault& fault) {
    const int fd = state_->file.get();
    const auto write = [fd](const void* bytes, std::size_t count, std::int64_t at) {
        return static_cast<std::ptrdiff_t>(pwrite(fd, bytes, count, static_cast<off_t>(at)));
    };
    return fault ? fault(write, data, size, offset) : write(data, size, offset);
}

bool ReplacementFile::writeAllAt(std::span<const std::uint8_t> bytes, std::int64_t offset) {
    return base::WriteAllAt(state_->file.get(), bytes.data(), bytes.size(), offset);
}

bool ReplacementFile::setLength(std::int64_t length) {
    return ftruncate(state_->file.get(), static_cast<off_t>(length)) == 0;
}

void ReplacementFile::startWriteback(std::int64_t offset, std::int64_t length) {
    fast::StartWriteback(state_->file.get(), static_cast<off_t>(offset),
                         static_cast<off_t>(length));
}

bool ReplacementFile::commit() {
    std::error_code reason;
    return commit(reason);
}

bool ReplacementFile::commit(std::error_code& reason) {
    State& state = *state_;
    reason.clear();
    if (!state.file) {
        reason = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    // An unnamed file gets its temporary name only now, complete and on disk, just before the
    // rename: only a kill between the two leaves it behind.
    const bool synced = state.flushFile();
    const bool named = synced && (!state.tempName.empty() || state.nameUnnamed());
    if (!named) {
        reason = SystemError();
    }
    const bool closed = state.file.reset();
    if (named && !closed) {
        reason = SystemError();
    }
    if (named && closed &&
        renameat(state.folder.get(), state.tempName.c_str(), state.folder.get(),
                 state.targetName.c_str()) != 0) {
        reason = SystemError();
    }
    if (reason) {
        state.discard();
        return false;
    }
    state.tempName.clear();
    if (!state.deferSync) {
        fsync(state.folder.get());  // the rename has happened; a failure here cannot be undone
    }
    state.discard();
    return true;
}

bool ReplacementFile::commitNew(std::error_code& reason) {
    State& state = *state_;
    reason.clear();
    if (!state.file) {
        reason = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    // A link never replaces a name that exists, so it is the one step that names the file
    // only where nothing is: an unnamed file as the fast path names it, a named one beside its
    // temporary name, which then goes.
    bool named = state.flushFile();
    if (named && state.tempName.empty()) {
        named = fast::NameUnnamed(state.file.get(), state.folder.get(), state.targetName.c_str());
    } else if (named) {
        named = linkat(state.folder.get(), state.tempName.c_str(), state.folder.get(),
                       state.targetName.c_str(), 0) == 0;
    }
    if (!named) {
        reason = SystemError();
    }
    if (!state.file.reset() && named) {
        reason = SystemError();
        unlinkat(state.folder.get(), state.targetName.c_str(), 0);
        named = false;
    }
    if (named && !state.deferSync) {
        fsync(state.folder.get());
    }
    state.discard();  // the temporary name, if any; the file keeps the target's name
    return named;
}

namespace {

// The descriptors a process may hold: the soft limit, raised to the hard one the first time
// it is asked for, so that as many parked files as the system allows stay unnamed.
rlim_t DescriptorLimit() {
    static const rlim_t limit = [] {
        rlimit limits{};
        if (getrlimit(RLIMIT_NOFILE, &limits) != 0) {
            return rlim_t{0};
        }
        if (limits.rlim_cur != limits.rlim_max) {
            rlimit raised = limits;
            raised.rlim_cur = limits.rlim_max;
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
                return raised.rlim_cur;
            }
        }
        return limits.rlim_cur;
    }();
    return limit;
}

// Descriptors kept free of parked files, for what a build or an extraction still opens: its
// inputs, the next output and its folder, a read-back, the settings file.
constexpr rlim_t kSpareDescriptors = 32;

// Whether an unnamed file with this descriptor may wait as it is: descriptors are given lowest
// first, so its number tells how many the process holds.
bool MayStayUnnamed(int fd) {
    const rlim_t limit = DescriptorLimit();
    return limit == RLIM_INFINITY ||
           (limit > kSpareDescriptors && static_cast<rlim_t>(fd) < limit - kSpareDescriptors);
}

// The folder of a path, held open, and the name in it: every call on the name is made relative
// to the folder, so that a path as long as the system allows for the target still works for its
// longer temporary name.
struct FolderAndName {
    base::UniqueFd folder;
    std::string name;
};

FolderAndName OpenFolderOf(const std::string& path) {
    Location location = LocationOf(path);
    return {base::UniqueFd(open(location.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
            std::move(location.name)};
}

// Gives the file named from in the folder the name to only where nothing has it, a link of any
// kind included. A rename that refuses a taken name does it in one step where the system has
// it (Linux); a link where not (and on file systems that refuse that rename); where the file
// system has no links either (exFAT through FUSE answers "Invalid argument", then "Operation
// not permitted"), a placeholder made only where nothing is, then renamed over: a kill between
// the two leaves it, empty.
bool NameOnlyWhereFree(int folderFd, const char* from, const char* to) {
    if (fast::RenameNoReplaceAt(folderFd, from, to)) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) {
        return false;
    }
    if (linkat(folderFd, from, folderFd, to, 0) == 0) {
        unlinkat(folderFd, from, 0);  // the file has its name; the temporary one goes
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    const base::UniqueFd placeholder(
        openat(folderFd, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!placeholder) {
        return false;
    }
    if (renameat(folderFd, from, folderFd, to) != 0) {
        const int failure = errno;
        unlinkat(folderFd, to, 0);
        errno = failure;
        return false;
    }
    return true;
}

// Gives an unnamed file (fd) the name to in the folder, replacing what has it: the file takes a
// hidden name only now, just before the rename, so that only a kill between the two leaves it.
bool NameUnnamedOver(int fd, int folderFd, const std::string& to) {
    auto random = TempNameRandom(&to);
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        const std::string temp = TempNameFor(to, random);
        if (fast::NameUnnamed(fd, folderFd, temp.c_str())) {
            if (renameat(folderFd, temp.c_str(), folderFd, to.c_str()) == 0) {
                return true;
            }
            const int failure = errno;
            unlinkat(folderFd, temp.c_str(), 0);
            errno = failure;
            return false;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

}  // namespace

void ReplacementFile::deferSync() {
    state_->deferSync = true;
}

std::error_code SyncFolder(const std::string& folder, bool namesOnly) {
    const base::UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return SystemError();
    }
    // Where the file system cannot be synced at once, the files were flushed one by one as
    // they were parked: only their names are left, in the folder.
    const bool whole = !namesOnly && fast::CanSyncFileSystem();
    const bool synced = whole ? fast::SyncFileSystem(fd.get()) : fsync(fd.get()) == 0;
    return synced ? std::error_code() : SystemError();
}

std::optional<ParkedFile> ReplacementFile::park(std::error_code& reason) {
    State& state = *state_;
    reason.clear();
    if (!state.file) {
        reason = std::make_error_code(std::errc::bad_file_descriptor);
        return std::nullopt;
    }
    if (!state.flushFile()) {
        reason = SystemError();
        state.discard();
        return std::nullopt;
    }
    std::string target = base::JoinPath(state.folderPath, state.targetName);
    if (state.tempName.empty() && MayStayUnnamed(state.file.get())) {
        ParkedFile parked(std::string(), std::move(target), state.file.release());
        parked.deferSync_ = state.deferSync;
        state.discard();
        return parked;
    }
    // Beyond the spare descriptors the file takes its hidden name and lets go of its own.
    if ((!state.tempName.empty() || state.nameUnnamed()) && state.file.reset()) {
        ParkedFile parked(base::JoinPath(state.folderPath, state.tempName), std::move(target));
        parked.deferSync_ = state.deferSync;
        state.tempName.clear();  // the parked file owns it now
        state.discard();
        return parked;
    }
    reason = SystemError();
    state.discard();
    return std::nullopt;
}

void ParkedFile::remove() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));  // an unnamed file goes with its last descriptor
        handle_ = -1;
    }
    if (!path_.empty()) {
        if (const FolderAndName at = OpenFolderOf(path_); at.folder) {
            unlinkat(at.folder.get(), at.name.c_str(), 0);
        }
        path_.clear();
    }
}

std::optional<DiskReader> ParkedFile::readBack(std::error_code& reason) const {
    int fd = -1;
    if (handle_ >= 0) {
        fd = fast::ReopenForReading(static_cast<int>(handle_));
    } else if (path_.empty()) {
        errno = EBADF;  // a spent file
    } else if (const FolderAndName at = OpenFolderOf(path_); at.folder) {
        fd = openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        reason = SystemError();
        return std::nullopt;
    }
    return DiskReader::fromDescriptor(fd, reason);
}

bool ParkedFile::takeTargetName(Naming naming, std::error_code& reason) {
    reason.clear();
    const FolderAndName at = OpenFolderOf(target_);
    bool named = false;
    if (!at.folder) {
        // the system's reason is in errno
    } else if (handle_ >= 0) {
        const int fd = static_cast<int>(handle_);
        // Where nothing may be replaced, an unnamed file is linked straight to the target's
        // name, which a link never replaces.
        named = naming == Naming::Replace ? NameUnnamedOver(fd, at.folder.get(), at.name)
                                          : fast::NameUnnamed(fd, at.folder.get(), at.name.c_str());
    } else if (!path_.empty()) {
        const std::string from = LocationOf(path_).name;
        named = naming == Naming::Replace
                    ? renameat(at.folder.get(), from.c_str(), at.folder.get(), at.name.c_str()) == 0
                    : NameOnlyWhereFree(at.folder.get(), from.c_str(), at.name.c_str());
    } else {
        errno = EBADF;  // a spent file
    }
    if (!named) {
        reason = SystemError();
        remove();
        return false;
    }
    path_.clear();
    remove();  // the descriptor of a file that is named now
    if (!deferSync_) {
        fsync(at.folder.get());  // the rename has happened; a failure here cannot be undone
    }
    return true;
}

// What a lock file of this program holds, so that a file of the lock's name that someone else
// put there is told apart, used as it is and never removed.
constexpr std::string_view kLockText = "lock of the files being put in place\n";

struct NameLock::State {
    base::UniqueFd file;
    std::string path;
    bool ours = false;  // made by a run of this program: removed as the lock goes

    ~State() {
        if (file && ours) {
            unlink(path.c_str());  // before the lock goes, so that no one takes a removed file
        }
    }
};

NameLock::NameLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
NameLock::NameLock(NameLock&& other) noexcept = default;
NameLock::~NameLock() = default;

namespace {

// Whether the file is a lock file of this program's: made by it, or left by a run that was
// killed holding it.
bool HoldsLockText(int fd) {
    char text[kLockText.size() + 1];
    const ssize_t got = pread(fd, text, sizeof text, 0);
    return got == static_cast<ssize_t>(kLockText.size()) &&
           std::string_view(text, kLockText.size()) == kLockText;
}

}  // namespace

std::optional<NameLock> NameLock::take(const std::string& path,
                                       const std::function<void()>& beforeWaiting,
                                       std::error_code& reason) {
    bool told = false;
    for (;;) {
        auto state = std::make_unique<State>();
        state->path = path;
        // Made only where nothing is; a file already there is opened as it is, for reading,
        // which is all a lock needs.
        state->file.reset(open(
            path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666));
        if (state->file) {
            state->ours =
                base::WriteAllAt(state->file.get(), kLockText.data(), kLockText.size(), 0);
        } else if (errno == EEXIST) {
            state->file.reset(
                open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK));
            if (!state->file && errno == ENOENT) {
                continue;  // let go of and removed meanwhile
            }
        }
        struct stat held {};
        if (!state->file || fstat(state->file.get(), &held) != 0) {
            reason = SystemError();
            return std::nullopt;
        }
        if (!S_ISREG(held.st_mode)) {
            reason = MakeErrorCode(FileProblem::NotRegularFile);
            return std::nullopt;
        }
        int locked = flock(state->file.get(), LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) {
            if (!told && beforeWaiting) {
                beforeWaiting();
            }
            told = true;
            do {
                locked = flock(state->file.get(), LOCK_EX);
            } while (locked != 0 && errno == EINTR);
        }
        if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS &&
            errno != EINVAL) {
            reason = SystemError();
            state->file.reset();
            return std::nullopt;
        }
        // The holder before removes the file as it lets go: a lock on a file that has lost its
        // name is no lock, and the name is tried again.
        struct stat named {};
        if (lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            state->ours = state->ours || HoldsLockText(state->file.get());
            return NameLock(std::move(state));
        }
        state->file.reset();
    }
}

bool RewriteInPlace(const std::string& path, std::string_view content) {
    base::UniqueFd file(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    const int fd = file.get();
    if (!file) {
        return false;
    }
    // Room for a longer content is taken before the first byte is overwritten: a disk too full
    // for it then leaves the file as it was instead of cut short after the new bytes.
    struct stat info {};
    const auto length = static_cast<off_t>(content.size());
    if (fstat(fd, &info) != 0 ||
        (length > info.st_size && !fast::TakeRoom(fd, info.st_size, length))) {
        return false;
    }
    bool written = base::WriteAllAt(fd, content.data(), content.size(), 0);
    written = written && ftruncate(fd, length) == 0 && fsync(fd) == 0;
    return file.reset() && written;
}

std::string FoldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = base::Utf8SequenceLength(text, at);
        if (length == 0) {
            folded += text[at++];
            continue;
        }
        AppendUtf8(folded, FoldPoint(DecodeUtf8(text.substr(at, length))));
        at += length;
    }
    return folded;
}

bool NamesSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    struct stat infoA {};
    struct stat infoB {};
    const bool existsA = stat(a.c_str(), &infoA) == 0;
    const bool existsB = stat(b.c_str(), &infoB) == 0;
    if (existsA && existsB) {
        if (infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino) {
            return true;
        }
        // Spellings of one file share everything but, on some file systems, the inode number.
        if (infoA.st_dev != infoB.st_dev || infoA.st_size != infoB.st_size ||
            (infoA.st_mode & S_IFMT) != (infoB.st_mode & S_IFMT)) {
            return false;
        }
        const auto realA = RealPath(a);
        const auto realB = RealPath(b);
        return realA && realB && SpellingsOfOneName(*realA, *realB);
    }
    if (existsA || existsB) {
        return false;  // a case-ignoring file system would have found the other spelling too
    }
    // Neither exists yet: one file once made if one folder would hold both names as one.
    const std::string canonicalA = CanonicalName(a);
    const std::string canonicalB = CanonicalName(b);
    if (canonicalA == canonicalB) {
        return true;
    }
    const auto splitA = base::SplitPath(canonicalA);
    const auto splitB = base::SplitPath(canonicalB);
    if (!splitA || !splitB || FoldCase(splitA->fileName) != FoldCase(splitB->fileName)) {
        return false;
    }
    const std::string folderA = splitA->directory.empty() ? "/" : splitA->directory;
    const std::string folderB = splitB->directory.empty() ? "/" : splitB->directory;
    return (folderA == folderB || NamesSameFile(folderA, folderB)) && DirectoryIgnoresCase(folderA);
}

SameFileKeys KeysOf(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        const std::string volume = std::to_string(info.st_dev) + ":";
        return {
            "i" + volume + std::to_string(info.st_ino),
            volume + std::to_string(info.st_size) + ":" + std::to_string(info.st_mode & S_IFMT)};
    }
    // As NamesSameFile compares two names nothing has: one canonical name, or one file name but
    // for letter case.
    const std::string canonical = CanonicalName(path);
    const auto split = base::SplitPath(canonical);
    return {split ? "n" + FoldCase(split->fileName) : "c" + canonical, {}};
}

std::string SpellingKey(const std::string& path) {
    const auto real = RealPath(path);
    return real ? FoldCase(*real) : std::string();
}

bool DirectoryIgnoresCase(const std::string& folder) {
    const auto entries = FolderEntries(folder);
    if (!entries) {
        return true;
    }
    for (const std::string& name : *entries) {
        if (const auto answer = IgnoresCaseOf(folder, name, *entries)) {
            return *answer;
        }
    }
    // No name to try inside: the folder's own name in its parent, on the same file system.
    const auto real = RealPath(folder);
    const auto split = real ? base::SplitPath(*real) : std::nullopt;
    if (!split) {
        return true;
    }
    const std::string parent = split->directory.empty() ? "/" : split->directory;
    struct stat folderInfo {};
    struct stat parentInfo {};
    const auto parentEntries = FolderEntries(parent);
    if (stat(real->c_str(), &folderInfo) != 0 || stat(parent.c_str(), &parentInfo) != 0 ||
        folderInfo.st_dev != parentInfo.st_dev || !parentEntries) {
        return true;
    }
    return IgnoresCaseOf(parent, split->fileName, *parentEntries).value_or(true);
}

// --- The process --------------------------------------------------------------------------

void PrepareProcess() {
    // open() returns the lowest free number, so each call fills the lowest closed one in turn.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                close(opened);  // the number was taken meanwhile: nothing of ours to fill
            }
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<ProgramArgument> ProgramArguments(int argc, char** argv) {
    std::vector<ProgramArgument> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back({argv[i], true});
    }
    return arguments;
}

std::string FromSettingsText(std::string value) {
    return value;
}

}  // namespace core::fs
