// The file-system seam on Windows: the wide-character Win32 calls, with paths converted from and
// to UTF-8 here (the command line in win32_program_arguments.cpp) and nowhere else; identities
// from the volume serial number and the file index.
#include "core/fs/file_system.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/path.h"
#include "base/utf8.h"
#include "same_file_keys.h"
#include "temp_name.h"
#include "win32_long_path.h"
#include "win32_narrow.h"

namespace core::fs {
namespace {

// A path that is not UTF-8 names no file here: it cannot be handed to the system unchanged.
std::optional<std::wstring> Widen(std::string_view text) {
    // MultiByteToWideChar fails on a zero size, so the empty string is answered here; callers that
    // need a real path check for an empty result themselves.
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    // Called twice: this call only measures, the second fills the buffer. The size is passed
    // explicitly, so no terminator is counted: the two UTF-8 bytes of "é" give a length of 1.
    // MB_ERR_INVALID_CHARS makes malformed input fail with 0 rather than turn into replacement
    // characters, which would name a different file.
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

// A path as it is handed to the system: in UTF-16, and in the extended-length form when it is too
// long for the system's ordinary paths.
std::optional<std::wstring> SystemPath(std::string_view text) {
    auto wide = Widen(text);
    if (wide) {
        *wide = ExtendedLengthPath(std::move(*wide));
    }
    return wide;
}

// GetFinalPathNameByHandleW and friends hand back paths in the \\?\ form.
std::wstring WithoutLongPrefix(std::wstring path) {
    // The UNC form must be tested first, because it also begins with the shorter prefix below.
    // Cutting 7 characters keeps the last backslash of the prefix, and one more goes in front:
    // \\?\UNC\srv\pub becomes \srv\pub and then \\srv\pub. A drive path just loses 4 characters:
    // \\?\C:\a becomes C:\a.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\" + path.substr(7);
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return path.substr(4);
    }
    return path;
}

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
            CloseHandle(handle);
        }
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null; mapping it to null lets
// callers test the result as a plain condition. Nothing here calls the system after a failure, so
// GetLastError still holds the reason when the caller asks for it.
UniqueHandle Hold(HANDLE handle) {
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Lets other programs go on reading, writing, renaming or deleting a file while a handle opened
// here is held on it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle for asking about a file or folder, not for reading it.
UniqueHandle OpenForQuery(const std::string& path) {
    const auto wide = SystemPath(path);
    if (!wide) {
        return nullptr;
    }
    return Hold(CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Takes a null handle and answers nothing for it, so callers can pass on a failed open unchecked.
// The two halves of the index make one 64-bit number: high 1 and low 5 give 4294967301. The index
// is unique only within a volume, hence the serial number beside it.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == nullptr || !GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<std::string> FinalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return std::nullopt;
        }
        // On success the length leaves out the terminator and is smaller than the buffer. When the
        // buffer is too small, the call returns the size it needs instead, and the loop goes round
        // again with a larger one. It is a loop and not a single retry because the file may be
        // renamed to something longer between two calls.
        if (length < path.size()) {
            path.resize(length);
            return Narrow(WithoutLongPrefix(path));
        }
        path.resize(length + 1);
    }
}

// Works on the text of the path and the current directory alone, so the file need not exist and
// links stay unresolved. An empty or non-UTF-8 path gives nothing.
std::optional<std::string> FullPathOf(const std::string& path) {
    const auto wide = Widen(path);
    if (!wide || wide->empty()) {
        return std::nullopt;
    }
    const DWORD length = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide->c_str(), length, full.data(), nullptr);
    // The measuring call counts the terminator and this one does not: for C:\a\b.txt they return
    // 11 and 10. A result that is not smaller than the buffer means that the full path grew in
    // between, as when another thread changes the current directory, and the buffer then holds no
    // usable path.
    if (written == 0 || written >= length) {
        return std::nullopt;
    }
    full.resize(written);
    return Narrow(full);
}

DWORD AttributesOf(const std::string& path) {
    const auto wide = SystemPath(path);
    return wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

// Must run straight after the failed call, since a later system call may overwrite the last error.
// Codes without a case of their own become EIO.
void SetErrnoFromLastError() {
    switch (GetLastError()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        default:
            errno = EIO;
            break;
    }
}

// The reason of the system call that just failed, as the C library's error numbers, so that
// messages read as they do on POSIX systems.
std::error_code SystemError() {
    SetErrnoFromLastError();
    return std::error_code(errno, std::generic_category());
}

// The handle must have been opened with DELETE access. While the mark is set, the file goes away
// once its handles are closed, even when it is the system that closes them at the end of the
// process; passing false takes the mark off again.
bool MarkForDeletion(HANDLE handle, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

}  // namespace

// --- Reading ------------------------------------------------------------------------------

UniqueFile OpenForReading(const std::string& path) {
    std::error_code reason;
    return OpenForReading(path, reason);
}

UniqueFile OpenForReading(const std::string& path, std::error_code& reason) {
    const auto wide = SystemPath(path);
    if (!wide || wide->empty()) {
        reason = std::make_error_code(std::errc::no_such_file_or_directory);
        return nullptr;
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = std::make_error_code(std::errc::is_a_directory);
        return nullptr;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open; a device or pipe opens but is
    // no disk file.
    UniqueHandle handle = Hold(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        reason = SystemError();
        return nullptr;
    }
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
        reason = MakeErrorCode(FileProblem::NotRegularFile);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        reason = std::make_error_code(std::errc::too_many_files_open);
        return nullptr;
    }
    handle.release();  // the descriptor owns it now
    UniqueFile file(_fdopen(fd, "rb"));
    if (!file) {
        reason = std::make_error_code(std::errc::too_many_files_open);
        _close(fd);
    }
    return file;
}

// Asks the system and not the stream, so the stream's position stays put and bytes still in its
// write buffer are not counted. Pipes, consoles and other things that are no disk file give -1.
std::int64_t LengthOf(std::FILE* file) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size{};
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileSizeEx(handle, &size)) {
        return -1;
    }
    return size.QuadPart;
}

std::ptrdiff_t ReadAt(std::FILE* file, void* data, std::size_t size, std::int64_t offset) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    OVERLAPPED place{};
    // The offset is split into two 32-bit halves: 5 GiB, 0x140000000, becomes OffsetHigh 1 and
    // Offset 0x40000000.
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. A shorter result is
    // therefore no sign of the file's end, and a caller wanting more must call again with a later
    // offset.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (handle == INVALID_HANDLE_VALUE || !ReadFile(handle, data, asked, &got, &place)) {
        // A read at an explicit offset at or past the end fails with ERROR_HANDLE_EOF; that is
        // reported as 0 bytes, and other read failures as -1.
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

std::int64_t ReadAt(std::FILE* file, void* data, std::size_t size, std::int64_t offset,
                    std::error_code& reason) {
    const std::ptrdiff_t got = ReadAt(file, data, size, offset);
    if (got < 0) {
        reason = SystemError();
    }
    return got;
}

// Leaves the stream standing at its end and returns that position, which is the length in bytes,
// or -1 on failure.
std::int64_t SeekToEnd(std::FILE* file) {
    if (_fseeki64(file, 0, SEEK_END) != 0) {
        return -1;
    }
    return _ftelli64(file);
}

// --- Inputs held for a build ---------------------------------------------------------------

std::optional<FileFacts> FactsOf(const std::string& path) {
    const UniqueHandle handle = OpenForQuery(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) {
        return std::nullopt;
    }
    return FileFacts{
        {info.dwVolumeSerialNumber,
         (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow},
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow)};
}

std::optional<InputFile> InputFile::openFile(const std::string& path, std::error_code& reason) {
    const auto wide = Widen(path);
    if (!wide || wide->empty()) {
        reason = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, and says so as access denied:
    // its attributes tell it apart first.
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = std::make_error_code(std::errc::is_a_directory);
        return std::nullopt;
    }
    // A handle of its own, not a C library descriptor: those are limited to a few thousand.
    UniqueHandle handle = Hold(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        reason = SystemError();
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
        reason = MakeErrorCode(FileProblem::NotRegularFile);
        return std::nullopt;
    }
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        reason = SystemError();
        return std::nullopt;
    }
    const FileFacts facts{
        {info.dwVolumeSerialNumber,
         (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow},
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow)};
    return InputFile(reinterpret_cast<std::intptr_t>(handle.release()), facts);
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), facts_(other.facts_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) {
            CloseHandle(reinterpret_cast<HANDLE>(handle_));
        }
        handle_ = std::exchange(other.handle_, -1);
        facts_ = other.facts_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

std::int64_t InputFile::readAt(void* data, std::size_t size, std::int64_t offset,
                               std::error_code& reason) const {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), data, asked, &got, &place)) {
        if (GetLastError() == ERROR_HANDLE_EOF) {
            return 0;
        }
        reason = SystemError();
        return -1;
    }
    return static_cast<std::int64_t>(got);
}

std::size_t InputsToHold() {
    return std::size_t{1} << 20;  // handles, unlike C library descriptors, run to millions
}

// --- Reading back -------------------------------------------------------------------------

struct PageFree {
    // With MEM_RELEASE the size must be 0 and the pointer must be the one VirtualAlloc returned;
    // any other size makes the call fail and the pages leak.
    void operator()(std::uint8_t* pages) const { VirtualFree(pages, 0, MEM_RELEASE); }
};

struct DiskReader::State {
    UniqueHandle handle;
    // Taken once at opening. Read does not go beyond it, even if the file grows later.
    std::int64_t length = 0;
    // True only while reads bypass the system's cache, so that a caller can tell whether the bytes
    // came from the disk itself.
    bool fromDisk = false;
    // Reads past the cache need a buffer aligned to the sector: pages are.
    std::unique_ptr<std::uint8_t, PageFree> buffer;
};

// The constructor, move and destructor are defined here because unique_ptr needs the complete
// State to destroy it. A reader that has been moved from holds no state, and its other methods
// must not be called.
DiskReader::DiskReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
DiskReader::DiskReader(DiskReader&& other) noexcept = default;
DiskReader::~DiskReader() = default;

std::optional<DiskReader> DiskReader::openFile(const std::string& path, std::error_code& reason) {
    const auto wide = SystemPath(path);
    if (!wide || wide->empty()) {
        reason = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    // FlushFileBuffers wants a handle that may write; a file that does not open so was written
    // by someone else's handle, which flushed it on closing, and is read as it is.
    if (const UniqueHandle writer =
            Hold(CreateFileW(wide->c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr))) {
        if (!FlushFileBuffers(writer.get())) {
            reason = SystemError();
            return std::nullopt;
        }
    }
    auto state = std::make_unique<State>();
    state->handle = Hold(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    state->fromDisk = state->handle != nullptr;
    if (!state->handle) {
        // A file system that takes no unbuffered reads (some network shares) is read through
        // the cache.
        state->handle = Hold(CreateFileW(wide->c_str(), GENERIC_READ, kShareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    }
    LARGE_INTEGER size{};
    if (!state->handle || !GetFileSizeEx(state->handle.get(), &size)) {
        reason = SystemError();
        return std::nullopt;
    }
    if (GetFileType(state->handle.get()) != FILE_TYPE_DISK) {
        reason = MakeErrorCode(FileProblem::NotRegularFile);
        return std::nullopt;
    }
    state->length = size.QuadPart;
    state->buffer.reset(static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, kChunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)));
    if (!state->buffer) {
        reason = std::make_error_code(std::errc::not_enough_memory);
        return std::nullopt;
    }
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
    // Unbuffered reads ask for whole chunks at chunk offsets; the end of the file makes the
    // last one shorter.
    std::size_t got = 0;
    while (got < kChunk && offset + static_cast<std::int64_t>(got) < state_->length) {
        const auto at = static_cast<std::uint64_t>(offset) + got;
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD now = 0;
        if (!ReadFile(state_->handle.get(), state_->buffer.get() + got,
                      static_cast<DWORD>(kChunk - got), &now, &place)) {
            if (GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            reason = SystemError();
            return std::nullopt;
        }
        if (now == 0) {
            break;
        }
        got += now;
        if (got % 4096 != 0) {
            break;  // a short read that is not a whole number of sectors ends at the file's end
        }
    }
    // Nothing past the end: a file cut short is read as far as it goes.
    got = static_cast<std::size_t>(
        std::clamp<std::int64_t>(state_->length - offset, 0, static_cast<std::int64_t>(got)));
    return std::span<const std::uint8_t>(state_->buffer.get(), got);
}

// --- Names and identities -----------------------------------------------------------------

Kind KindOf(const std::string& path) {
    // Missing covers every failure to get attributes, such as a path that is not UTF-8, and not
    // just absence. A link is judged by its own attributes and not by its target's, so one whose
    // target is gone is not Missing.
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Kind::Missing;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder : Kind::Regular;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    const UniqueHandle handle = OpenForQuery(path);
    return IdentityOfHandle(handle.get());
}

// The handle stays the stream's own and is not closed here. An invalid one is turned into null,
// the value IdentityOfHandle tests for.
std::optional<FileIdentity> IdentityOf(std::FILE* file) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return IdentityOfHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Only the last part of the path is looked at: a link among its parent folders does not trigger
// resolving. On any failure the path comes back unchanged, so the result is always usable as a
// name.
std::string ResolveLinks(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    const UniqueHandle handle = OpenForQuery(path);
    const auto final = handle ? FinalPathOf(handle.get()) : std::nullopt;
    return final.value_or(path);
}

// Works for a file that does not exist yet: only its folder is opened and resolved, and the file
// name is put back as it was spelt. If C:\link leads to D:\data, C:\link\new.txt becomes
// D:\data\new.txt. Where a step fails, the best name found so far is used.
std::string CanonicalName(const std::string& path) {
    const std::string full = FullPathOf(ResolveLinks(path)).value_or(path);
    const auto split = base::SplitPath(full);
    if (!split) {
        return full;
    }
    const std::string folder =
        split->directory.empty() ? std::string(1, base::kPathSeparator) : split->directory;
    const UniqueHandle handle = OpenForQuery(folder);
    const auto final = handle ? FinalPathOf(handle.get()) : std::nullopt;
    return final ? base::JoinPath(*final, split->fileName) : full;
}

std::string FoldCase(std::string_view text) {
    const auto wide = Widen(text);
    if (!wide) {
        return base::UpperAscii(text);  // not UTF-8: only its ASCII letters fold
    }
    std::wstring upper = *wide;
    if (!upper.empty()) {
        // The invariant locale keeps the result independent of the user's language settings. The
        // output has the input's size, since this mapping replaces characters one for one.
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide->data(),
                      static_cast<int>(wide->size()), upper.data(), static_cast<int>(upper.size()),
                      nullptr, nullptr, 0);
    }
    return Narrow(upper);
}

bool NamesSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    // The file index is the file's own, whatever spelling or link reaches it.
    const auto identityA = IdentityOf(a);
    const auto identityB = IdentityOf(b);
    // If only one name leads to an identity, the two are taken as different. Names are compared
    // only when neither can be opened.
    if (identityA || identityB) {
        return identityA && identityB && *identityA == *identityB;
    }
    // Neither exists yet: Windows' file systems ignore letter case in names.
    return FoldCase(CanonicalName(a)) == FoldCase(CanonicalName(b));
}

SameFileKeys KeysOf(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    // The file index tells every spelling of a name apart from every other file's.
    if (const auto identity = IdentityOf(path)) {
        return {"i" + std::to_string(identity->volume) + ":" + std::to_string(identity->index), {}};
    }
    return {"n" + FoldCase(CanonicalName(path)), {}};
}

std::string SpellingKey(const std::string&) {
    return {};  // no spelling classes: identities tell every file apart
}

bool DirectoryIgnoresCase(const std::string&) {
    return true;
}

bool IsWritableFile(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return false;
    }
    const auto wide = SystemPath(path);
    const UniqueHandle handle = Hold(CreateFileW(wide->c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return handle && GetFileType(handle.get()) == FILE_TYPE_DISK;
}

std::optional<std::string> AbsolutePath(const std::string& path) {
    return FullPathOf(path);
}

// The system keeps the current folder in the process's own memory: asking it costs no more.
std::optional<std::string> AbsolutePath(const std::string& path,
                                        const std::optional<std::string>&) {
    return FullPathOf(path);
}

std::error_code MakeDirectory(const std::string& path) {
    const auto wide = SystemPath(path);
    if (!wide) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return CreateDirectoryW(wide->c_str(), nullptr) ? std::error_code() : SystemError();
}

std::optional<std::vector<std::string>> FileNamesIn(const std::string& folder) {
    std::string pattern = folder;
    if (!pattern.empty() && !base::IsPathSeparator(pattern.back()) && pattern.back() != ':') {
        pattern += base::kPathSeparator;
    }
    const auto wide = SystemPath(pattern + '*');
    if (!wide) {
        return std::nullopt;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(wide->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(Narrow(found.cFileName));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::error_code RemoveFile(const std::string& path) {
    const auto wide = SystemPath(path);
    if (!wide) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return DeleteFileW(wide->c_str()) ? std::error_code() : SystemError();
}

std::error_code RemoveEmptyFolder(const std::string& path) {
    const auto wide = SystemPath(path);
    if (!wide) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return RemoveDirectoryW(wide->c_str()) ? std::error_code() : SystemError();
}

// NTFS journals the removal; the renames after it are made with MOVEFILE_WRITE_THROUGH, which
// does not return before the journal holding the removal too is on the disk.
std::error_code RemoveFileDurably(const std::string& path) {
    return RemoveFile(path);
}

bool IsLink(const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::optional<std::string> CurrentDirectory() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring here(length, L'\0');
    const DWORD written = GetCurrentDirectoryW(length, here.data());
    // The same two-step sizing as in FullPathOf: a directory changed to a longer one between the
    // calls no longer fits and gives nothing.
    if (written == 0 || written >= length) {
        return std::nullopt;
    }
    here.resize(written);
    return Narrow(here);
}

// --- Writing ------------------------------------------------------------------------------

// The temporary file, marked for deletion on close while it is written, so that a killed
// process leaves nothing; the mark is taken off just before the rename.
struct ReplacementFile::State {
    UniqueHandle file;
    std::wstring tempPath;
    std::wstring targetPath;

    bool finish(std::error_code& reason);

    // Covers the time between Finish and a successful move, when the file is closed, unmarked and
    // still under its temporary name. While the handle is open there is nothing to do here: the
    // member's own destructor closes it afterwards, and the mark removes the file.
    ~State() {
        if (!file && !tempPath.empty()) {
            DeleteFileW(tempPath.c_str());
        }
    }
};

ReplacementFile::ReplacementFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept = default;
ReplacementFile::~ReplacementFile() = default;

std::optional<ReplacementFile> ReplacementFile::createBeside(const std::string& target,
                                                             bool linkIsName,
                                                             std::error_code& reason) {
    const auto wideTarget = SystemPath(target);
    if (!wideTarget || wideTarget->empty()) {
        reason = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    // A link that is only a name is replaced by the move itself: what it points to is none of
    // this file's.
    if (!(linkIsName && IsLink(target)) && KindOf(target) != Kind::Missing &&
        !IsWritableFile(target)) {
        reason = std::make_error_code(std::errc::permission_denied);
        return std::nullopt;
    }
    const auto split = base::SplitPath(target);
    const std::string name = split ? split->fileName : target;
    auto state = std::make_unique<State>();
    state->targetPath = *wideTarget;
    auto random = TempNameRandom(state.get());
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        const std::string temp = TempNameFor(name, random);
        const auto wideTemp = SystemPath(split ? base::JoinPath(split->directory, temp) : temp);
        if (!wideTemp) {
            reason = std::make_error_code(std::errc::invalid_argument);
            return std::nullopt;
        }
        UniqueHandle handle = Hold(CreateFileW(wideTemp->c_str(), GENERIC_WRITE | DELETE,
                                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                               CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (handle) {
            if (!MarkForDeletion(handle.get(), true)) {
                reason = SystemError();
                MarkForDeletion(handle.get(), false);
                handle.reset();
                DeleteFileW(wideTemp->c_str());
                return std::nullopt;
            }
            state->file = std::move(handle);
            state->tempPath = *wideTemp;
            return ReplacementFile(std::move(state));
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            reason = SystemError();
            return std::nullopt;
        }
    }
    reason = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

std::ptrdiff_t ReplacementFile::writeAt(const void* data, std::size_t size, std::int64_t offset,
                                        const WriteFault& fault) {
    HANDLE handle = state_->file.get();
    const auto write = [handle](const void* bytes, std::size_t count, std::int64_t at) {
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(at) & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(at) >> 32);
        DWORD written = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
        if (handle == nullptr || !WriteFile(handle, bytes, asked, &written, &place)) {
            SetErrnoFromLastError();
            return std::ptrdiff_t{-1};
        }
        return static_cast<std::ptrdiff_t>(written);
    };
    return fault ? fault(write, data, size, offset) : write(data, size, offset);
}

bool ReplacementFile::writeAllAt(std::span<const std::uint8_t> bytes, std::int64_t offset) {
    while (!bytes.empty()) {
        const std::ptrdiff_t written = writeAt(bytes.data(), bytes.size(), offset);
        if (written <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

bool ReplacementFile::setLength(std::int64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return state_->file &&
           SetFileInformationByHandle(state_->file.get(), FileEndOfFileInfo, &end, sizeof end) != 0;
}

void ReplacementFile::startWriteback(std::int64_t, std::int64_t) {
    // Windows has no call that starts the writing back of a range without waiting for it;
    // Commit's flush does it all.
}

bool ReplacementFile::commit() {
    std::error_code reason;
    return commit(reason);
}

// Flushes the file, takes its deletion mark off and closes it: then only a rename is left.
bool ReplacementFile::State::finish(std::error_code& reason) {
    if (!file) {
        reason = std::make_error_code(std::errc::bad_file_descriptor);
        return false;
    }
    if (!FlushFileBuffers(file.get()) || !MarkForDeletion(file.get(), false)) {
        reason = SystemError();
        file.reset();  // still marked: closing removes it
        tempPath.clear();
        return false;
    }
    file.reset();
    return true;
}

namespace {

// Moves a complete file to its name. Another process that only looks at the target (a second
// run checking what its output names, an indexer, a virus scanner) holds it open for a moment
// without delete sharing, which refuses the move as denied or shared: the move is tried again
// for up to about a second before the refusal stands.
bool MoveIntoPlace(const wchar_t* from, const wchar_t* to, DWORD flags) {
    constexpr int kTries = 50;
    constexpr DWORD kPause = 20;  // milliseconds
    for (int tries = 1;; ++tries) {
        if (MoveFileExW(from, to, flags | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || tries == kTries) {
            SetLastError(error);
            return false;
        }
        Sleep(kPause);
    }
}

}  // namespace

bool ReplacementFile::commit(std::error_code& reason) {
    reason.clear();
    State& state = *state_;
    if (!state.finish(reason)) {
        return false;
    }
    // A file another program holds open without delete sharing cannot be replaced: the move
    // fails and the temporary file is removed when the state goes.
    if (!MoveIntoPlace(state.tempPath.c_str(), state.targetPath.c_str(),
                       MOVEFILE_REPLACE_EXISTING)) {
        reason = SystemError();
        return false;
    }
    state.tempPath.clear();
    return true;
}

bool ReplacementFile::commitNew(std::error_code& reason) {
    reason.clear();
    State& state = *state_;
    if (!state.finish(reason)) {
        return false;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move names the file only where nothing is.
    if (!MoveIntoPlace(state.tempPath.c_str(), state.targetPath.c_str(), 0)) {
        reason = SystemError();
        return false;
    }
    state.tempPath.clear();
    return true;
}

// Each file is flushed as it is parked, and each move is written through: nothing to put off.
void ReplacementFile::deferSync() {}

std::error_code SyncFolder(const std::string&, bool) {
    return {};
}

std::optional<ParkedFile> ReplacementFile::park(std::error_code& reason) {
    reason.clear();
    State& state = *state_;
    if (!state.finish(reason)) {
        return std::nullopt;
    }
    const auto path = Narrow(WithoutLongPrefix(state.tempPath));
    const auto target = Narrow(WithoutLongPrefix(state.targetPath));
    ParkedFile parked(path, target);
    state.tempPath.clear();  // the parked file owns it now
    return parked;
}

void ParkedFile::remove() {
    if (!path_.empty()) {
        if (const auto wide = SystemPath(path_)) {
            DeleteFileW(wide->c_str());
        }
        path_.clear();
    }
}

std::optional<DiskReader> ParkedFile::readBack(std::error_code& reason) const {
    if (path_.empty()) {
        reason = std::make_error_code(std::errc::bad_file_descriptor);
        return std::nullopt;
    }
    return DiskReader::openFile(path_, reason);
}

namespace {

bool MoveParked(const std::string& from, const std::string& to, DWORD flags,
                std::error_code& reason) {
    const auto wideFrom = SystemPath(from);
    const auto wideTo = SystemPath(to);
    if (from.empty() || !wideFrom || !wideTo) {
        reason = std::make_error_code(std::errc::invalid_argument);
        return false;
    }
    if (!MoveIntoPlace(wideFrom->c_str(), wideTo->c_str(), flags)) {
        reason = SystemError();
        return false;
    }
    return true;
}

}  // namespace

bool ParkedFile::takeTargetName(Naming naming, std::error_code& reason) {
    reason.clear();
    // Without MOVEFILE_REPLACE_EXISTING the move names the file only where nothing is.
    const DWORD flags = naming == Naming::Replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (!MoveParked(path_, target_, flags, reason)) {
        remove();
        return false;
    }
    path_.clear();
    return true;
}

// The lock is the lock file itself, opened to share nothing: a second opener is refused until
// the first has closed it. A file the lock makes goes when it is closed, also when the process
// is killed; a file of that name that was there before is used as it is and kept.
struct NameLock::State {
    UniqueHandle file;
};

NameLock::NameLock(std::unique_ptr<State> state) : state_(std::move(state)) {}
NameLock::NameLock(NameLock&& other) noexcept = default;
NameLock::~NameLock() = default;

std::optional<NameLock> NameLock::take(const std::string& path,
                                       const std::function<void()>& beforeWaiting,
                                       std::error_code& reason) {
    const auto wide = SystemPath(path);
    if (!wide || wide->empty()) {
        reason = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    constexpr DWORD kPause = 20;  // milliseconds between tries while another holds it
    // A file whose last holder has just closed it is refused as "access denied" for as long
    // as its removal is pending: a moment, unlike a folder or a read-only file.
    constexpr int kDeniedTries = 250;
    bool told = false;
    for (int denied = 0;;) {
        auto state = std::make_unique<State>();
        state->file = Hold(CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                       nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        DWORD error = state->file ? ERROR_SUCCESS : GetLastError();
        if (error == ERROR_FILE_EXISTS) {
            state->file = Hold(CreateFileW(wide->c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
            error = state->file ? ERROR_SUCCESS : GetLastError();
            if (error == ERROR_FILE_NOT_FOUND) {
                continue;  // let go of and removed meanwhile
            }
        }
        if (state->file) {
            return NameLock(std::move(state));
        }
        const DWORD attributes = GetFileAttributesW(wide->c_str());
        const bool mayPass =
            error == ERROR_SHARING_VIOLATION ||
            (error == ERROR_ACCESS_DENIED && ++denied <= kDeniedTries &&
             (attributes == INVALID_FILE_ATTRIBUTES ||
              (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0));
        if (!mayPass) {
            SetLastError(error);  // as the failed open left it
            reason = SystemError();
            return std::nullopt;
        }
        // Only a file another run holds is waited for aloud; a removal pending passes unsaid.
        if (error == ERROR_SHARING_VIOLATION && !told && beforeWaiting) {
            beforeWaiting();
            told = true;
        }
        Sleep(kPause);
    }
}

bool RewriteInPlace(const std::string& path, std::string_view content) {
    const auto wide = SystemPath(path);
    if (!wide || !IsWritableFile(path)) {
        return false;
    }
    const UniqueHandle handle =
        Hold(CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        return false;
    }
    std::size_t at = 0;
    while (at < content.size()) {
        DWORD written = 0;
        const DWORD asked =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - at, 1u << 30));
        if (!WriteFile(handle.get(), content.data() + at, asked, &written, nullptr) ||
            written == 0) {
            return false;
        }
        at += written;
    }
    return SetEndOfFile(handle.get()) != 0 && FlushFileBuffers(handle.get()) != 0;
}

// --- The process --------------------------------------------------------------------------

void PrepareProcess() {
    // A descriptor the program was started without is opened on the null device.
    for (int fd = 0; fd <= 2; ++fd) {
        // Left closed, a standard descriptor would go to the next file opened, and printed
        // messages could end up in it. _open hands out the lowest free number, so going upwards it
        // normally lands on fd itself, and the duplicate is needed only when it does not.
        if (_get_osfhandle(fd) == -1) {
            const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
            if (opened >= 0 && opened != fd) {
                _dup2(opened, fd);
                _close(opened);
            }
        }
    }
    // Messages are UTF-8; a console shows them as such. Output is written as it is, with LF
    // line ends, so that scripts read the same bytes on every system.
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

namespace {

// The ANSI code page of the system, the one programs without our manifest run in: CP_ACP is
// UTF-8 in our own processes, which declare it.
UINT SystemAnsiCodePage() {
    DWORD page = 0;
    const int got = GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT,
                                    LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                                    reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(WCHAR));
    return got > 0 && page != 0 ? page : 1252;
}

}  // namespace

std::string FromSettingsText(std::string value) {
    if (value.empty() || base::IsValidUtf8(value)) {
        return value;
    }
    const UINT page = SystemAnsiCodePage();
    const int size = static_cast<int>(value.size());
    const int length = MultiByteToWideChar(page, 0, value.data(), size, nullptr, 0);
    if (page == CP_UTF8 || length <= 0) {
        return value;  // no other reading: the bytes are kept
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(page, 0, value.data(), size, wide.data(), length);
    return Narrow(wide);
}

}  // namespace core::fs
