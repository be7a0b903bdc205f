// Every call the core makes to the operating system's file functions, behind one seam: opening,
// measuring and reading inputs, the replacing writer of outputs and NGP.ini, the identity of a
// file for the in-use check, folders, the current folder, and what a program does first. Paths
// are UTF-8 bytes; offsets and lengths are 64-bit on every system. One implementation per
// system. Where a call says why it failed, the reason is a std::error_code: the system's own
// (its message() is the system's text), or one of FileProblem below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/write_fault.h"

namespace core::fs {

// --- Reasons ------------------------------------------------------------------------------

// Reasons of the seam's own, for what the system does not count as a failure. Their category
// is the same on every system (file_problem.cpp).
enum class FileProblem {
    NotRegularFile = 1,  // a device, a pipe or a socket: no length, and it may never end
};
std::error_code MakeErrorCode(FileProblem problem);

// --- Reading ------------------------------------------------------------------------------

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file for binary reading ("rb"). Only a regular file on disk opens: a folder, a
// device or a pipe has no length to store and might never end, so it counts as missing, and
// nothing waits on it.
UniqueFile OpenForReading(const std::string& path);
// The same, with the reason when it does not open: the system's, "Is a directory" for a folder,
// FileProblem::NotRegularFile for anything else that is no regular file.
UniqueFile OpenForReading(const std::string& path, std::error_code& reason);

// The length of an open file, or -1 when it cannot be measured. Does not move the position.
std::int64_t LengthOf(std::FILE* file);

// Reads up to size bytes at offset of an open file without moving its position: the count
// read (0 at the end), or -1 on failure. Interrupted reads are tried again.
std::ptrdiff_t ReadAt(std::FILE* file, void* data, std::size_t size, std::int64_t offset);

// Moves to the end of an open file and returns its length there, or -1.
std::int64_t SeekToEnd(std::FILE* file);

// Reads up to size bytes at offset into data, without moving the file position and past any
// buffering of the stream: the count read, 0 at the end of the file, or -1 with reason set.
// Interrupted reads are tried again.
std::int64_t ReadAt(std::FILE* file, void* data, std::size_t size, std::int64_t offset,
                    std::error_code& reason);

// Reads back a file just written as the disk holds it, not as the system remembers writing it:
// its bytes are flushed to the disk and then read past the system's cache (Windows:
// FlushFileBuffers, then a handle without buffering) or after the cache has let go of them
// (POSIX: fsync, then posix_fadvise POSIX_FADV_DONTNEED). Where the system keeps the bytes all
// the same, they are read from the cache.
class DiskReader {
  public:
    // Reads are made a chunk at a time, at offsets that are multiples of it: a multiple of any
    // sector, as reads past the cache need.
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    static std::optional<DiskReader> openFile(const std::string& path, std::error_code& reason);

    DiskReader(DiskReader&& other) noexcept;
    DiskReader& operator=(DiskReader&&) = delete;
    DiskReader(const DiskReader&) = delete;
    DiskReader& operator=(const DiskReader&) = delete;
    ~DiskReader();

    std::int64_t length() const;
    // Whether the bytes come from the disk: the cache was bypassed or let go of as far as the
    // system says.
    bool fromDisk() const;

    // The bytes at offset, a multiple of kChunk: up to kChunk of them, fewer at the end of the
    // file, none beyond it; a view of the reader's own buffer, valid until the next read.
    // Nothing, with reason set, when the read fails.
    std::optional<std::span<const std::uint8_t>> readAt(std::int64_t offset,
                                                        std::error_code& reason);

  private:
    friend class ParkedFile;
    struct State;
    explicit DiskReader(std::unique_ptr<State> state);
    // The reader of a descriptor open for reading, which it takes over (POSIX).
    static std::optional<DiskReader> fromDescriptor(int fd, std::error_code& reason);
    std::unique_ptr<State> state_;
};

// --- Names and identities -----------------------------------------------------------------

enum class Kind { Missing, Regular, Folder, Other };

// What a path names, links followed.
Kind KindOf(const std::string& path);

// Whether the name itself is a symbolic link (on Windows any reparse point), whether or not the
// file it points to exists: such a name is taken, though KindOf may say Missing.
bool IsLink(const std::string& path);

// What makes a file the same file, whatever name it goes by: the volume and the file's number
// on it.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file a path names (links followed), or of an open file.
std::optional<FileIdentity> IdentityOf(const std::string& path);
std::optional<FileIdentity> IdentityOf(std::FILE* file);

// What a build tells a file by: its identity and its length.
struct FileFacts {
    FileIdentity identity;
    std::int64_t length = -1;
};

// The facts of the file a path names (links followed), in one look-up; nothing when there is none.
std::optional<FileFacts> FactsOf(const std::string& path);

// An input opened once for a whole build, then measured, identified and read through that one
// handle: the file the build checks is the file it copies, and a game costs one open however
// often it is looked at. Only a regular file opens, as with OpenForReading.
class InputFile {
  public:
    // The file, or nothing with the reason, as OpenForReading gives it.
    static std::optional<InputFile> openFile(const std::string& path, std::error_code& reason);

    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // As measured when it was opened.
    const FileFacts& facts() const { return facts_; }
    std::int64_t length() const { return facts_.length; }

    // Reads up to size bytes at offset: the count read, 0 at the end of the file, or -1 with
    // reason set. Interrupted reads are tried again.
    std::int64_t readAt(void* data, std::size_t size, std::int64_t offset,
                        std::error_code& reason) const;

  private:
    InputFile(std::intptr_t handle, FileFacts facts) : handle_(handle), facts_(facts) {}
    std::intptr_t handle_;  // the system's descriptor or handle; -1 once moved from
    FileFacts facts_;
};

// Whether path, whose facts are pathFacts (FactsOf, taken once for many files), names the file
// held open as file, opened by the name filePath gives: NamesSameFile's answer, from what file
// was measured with when it opened; the file system is asked again only where the two could be
// spellings of one name (of one volume and length).
bool NamesHeldFile(const std::string& path, const FileFacts& pathFacts, const InputFile& file,
                   const std::function<std::string()>& filePath);

// How many inputs a build may hold open at once: the process's limit on open files is raised to
// the most it may have, and a reserve is kept for the output, its folder and the settings file.
// Inputs beyond it are measured, let go of and opened again when they are copied.
std::size_t InputsToHold();

// Follows symbolic links from path to the name they end at; that file may not exist yet.
std::string ResolveLinks(const std::string& path);

// An absolute name for a file that may not exist: links followed, its folder made canonical.
std::string CanonicalName(const std::string& path);

// The text with every letter folded to one case, by whole UTF-8 characters (bytes that are not
// UTF-8 are kept): the comparison a case-ignoring file system makes of two names.
std::string FoldCase(std::string_view text);

// Whether a and b name the same file: the same file by identity (hard links, symbolic links,
// other spellings of a folder), or two spellings of one name that the file system does not tell
// apart (FAT, exFAT and NTFS ignore letter case, and exFAT through FUSE even gives each
// spelling its own identity). When neither exists they are the same when their canonical names
// are, compared without regard to case in a folder that ignores it. Empty names never are.
bool NamesSameFile(const std::string& a, const std::string& b);

// For each of names, the indexes (ascending) of the files it names: NamesSameFile's answer for
// every pair, for about the cost of one look at each name and each file rather than at each
// pair, so that thousands of outputs of one run can be held against thousands of its inputs.
// Only a pair that could be one file (one identity, one canonical name, or on POSIX one volume,
// length and kind with one real path but for letter case) is put to NamesSameFile itself.
std::vector<std::vector<std::size_t>> FilesNamed(std::span<const std::string> names,
                                                 std::span<const std::string> files);

// Whether the file system of an existing folder ignores letter case in names. Decided by the
// folder's own entries, else by its own name in its parent; a folder with no name to try is
// taken to ignore it, the safe answer for a check that refuses to overwrite.
bool DirectoryIgnoresCase(const std::string& folder);

// Whether an existing file may be changed: a regular file that the user may write and that has
// a write bit (a file without one is read-only even to a process that may write anywhere), and
// that opens for writing. A folder or other non-regular file is never writable here.
bool IsWritableFile(const std::string& path);

// The path made absolute against the current folder, without touching the file system beyond
// that (no links followed); nothing when the current folder cannot be named.
std::optional<std::string> AbsolutePath(const std::string& path);

// The same against here, the current folder as CurrentDirectory gave it, so that the paths of
// many files cost one look-up of it.
std::optional<std::string> AbsolutePath(const std::string& path,
                                        const std::optional<std::string>& here);

// The names of the files in a folder (not its folders, nor "." and ".."), in the order the file
// system lists them; nothing when the folder cannot be read.
std::optional<std::vector<std::string>> FileNamesIn(const std::string& folder);

// The process's current folder; nothing when it is gone or cannot be named.
std::optional<std::string> CurrentDirectory();

// Makes one folder (its parent must exist), with every permission the umask allows; the
// system's reason when it cannot, "File exists" when the name is taken, by a folder or not.
std::error_code MakeDirectory(const std::string& path);

// Removes the name of a file (a link itself, not what it points to); the system's reason when
// it cannot.
std::error_code RemoveFile(const std::string& path);

// Removes a folder that is empty; the system's reason when it cannot (also when it is not).
std::error_code RemoveEmptyFolder(const std::string& path);

// The same, and the removal is on the disk when it returns (the folder is flushed where the
// system flushes folders), so that no later step reaches the disk before it.
std::error_code RemoveFileDurably(const std::string& path);

// --- Writing ------------------------------------------------------------------------------

class ParkedFile;

// Replacing a file as a whole: a temporary file beside it, made complete, then renamed over it,
// so that a failure at any point leaves the former file as it was.
class ReplacementFile {
  public:
    // Creates an empty temporary file beside target, whose links must already be resolved: one
    // that vanishes with the process where the file system makes such files, so that a killed
    // process leaves nothing behind, else a hidden ".name.xxxxxxxx.tmp". Nothing when the
    // target exists and IsWritableFile would say no for it. It gets the permission bits of the
    // existing target (never its set-user-ID, set-group-ID or sticky bit), or 0666 less the
    // umask for a new one. A target whose path is as long as the system allows still gets its
    // temporary file, whose name is longer. The system is told that the cached bytes of an
    // existing target are not needed again, so that their memory takes the new bytes.
    static std::optional<ReplacementFile> create(const std::string& target);
    // The same, with the reason when nothing is made: the system's, or "Permission denied" for a
    // target that may not be changed.
    static std::optional<ReplacementFile> create(const std::string& target,
                                                 std::error_code& reason);
    // The same for a name the program makes itself in a folder (the outputs of --each, the
    // parts of --split): a link of that name is replaced as a name, and the file it points to
    // is neither checked, nor looked at for its permissions, nor changed. Anything else of that
    // name is replaced as Create replaces it.
    static std::optional<ReplacementFile> createForName(const std::string& name,
                                                        std::error_code& reason);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // an uncommitted temporary file is removed

    // Writes up to size bytes at offset: the count written, or -1 with errno set. Interrupted
    // writes are not retried here.
    std::ptrdiff_t writeAt(const void* data, std::size_t size, std::int64_t offset,
                           const WriteFault& fault = {});
    // Writes all of the bytes at offset; false on any failure.
    bool writeAllAt(std::span<const std::uint8_t> bytes, std::int64_t offset);

    // Sets the file's length: cut, or grown with zero bytes (left as a hole where the file
    // system keeps holes).
    bool setLength(std::int64_t length);
    // Asks the system to start putting the bytes written in this range on disk now, without
    // waiting for them, so that the disk works while the rest is written and Commit has less
    // left to flush. Only a hint: it reports nothing, and does nothing where the system has no
    // such call.
    void startWriteback(std::int64_t offset, std::int64_t length);

    // Flushes the temporary file to disk, closes it and renames it over the target, then
    // flushes the folder. On failure the temporary file is removed and the target is untouched.
    bool commit();
    // The same, with the system's reason on failure.
    bool commit(std::error_code& reason);
    // Flushes the temporary file to disk and gives it the target's name only if no file has
    // that name by then, in one step: "File exists" otherwise, and the existing file is left
    // as it was. On failure the temporary file is removed.
    bool commitNew(std::error_code& reason);
    // Flushes the temporary file to disk, gives it its hidden temporary name beside the target
    // where it has none yet (Linux's unnamed files), and closes it, so that it holds no
    // descriptor and can be read back by that name before it is put in place. On failure the
    // temporary file is removed. Either way this file is spent.
    std::optional<ParkedFile> park(std::error_code& reason);

    // From now on Commit, CommitNew and Park, and the parked file's own Commit and CommitNew,
    // name the file without waiting for the disk, so that many files wait for it once:
    // SyncFolder of its folder then puts the file and its name there.
    void deferSync();

  private:
    struct State;
    explicit ReplacementFile(std::unique_ptr<State> state);
    static std::optional<ReplacementFile> createBeside(const std::string& target, bool linkIsName,
                                                       std::error_code& reason);
    std::unique_ptr<State> state_;
};

// A complete temporary file waiting to be put in place (ReplacementFile::park). Where the
// system makes unnamed files (Linux) it stays unnamed, held by its descriptor, for as long as
// the process has descriptors to spare, so that a kill, an interrupt or a crash leaves nothing;
// beyond that, and where the system makes none, it waits under its hidden ".name.xxxxxxxx.tmp"
// name without a descriptor, so that any number of them can wait together, and a kill before
// they are put in place leaves those names behind.
class ParkedFile {
  public:
    ParkedFile(ParkedFile&& other) noexcept;
    ParkedFile& operator=(ParkedFile&& other) noexcept;
    ParkedFile(const ParkedFile&) = delete;
    ParkedFile& operator=(const ParkedFile&) = delete;
    ~ParkedFile();  // a file not put in place is removed

    const std::string& target() const { return target_; }

    // The file as it is on the disk, to read back before it is put in place.
    std::optional<DiskReader> readBack(std::error_code& reason) const;

    // Renames the file over its target and flushes the folder; on failure the target is as it
    // was and the temporary file is removed.
    bool commit(std::error_code& reason);
    // Gives the file the target's name only if no file (or link) has that name, in one step:
    // "File exists" otherwise. On failure the temporary file is removed.
    bool commitNew(std::error_code& reason);

  private:
    friend class ReplacementFile;
    // How the file takes the target's name: the one step in which commit and commitNew differ.
    enum class Naming { Replace, OnlyWhereFree };
    ParkedFile(std::string path, std::string target, std::intptr_t handle = -1);
    void remove();
    bool takeTargetName(Naming naming, std::error_code& reason);

    std::string path_;  // the hidden temporary name's path; empty while unnamed
    std::string target_;
    std::intptr_t handle_ = -1;  // the unnamed file's descriptor; -1 when it has a name or is spent
    bool deferSync_ = false;     // its folder is flushed by SyncFolder, not by each commit
};

// An advisory lock that the processes taking it by the same name hold one at a time: the lock
// file is made for it and removed when it is let go of (a file of that name that was there
// before, and is not a lock file of this program's, is used as the lock and kept). Where the
// file system keeps no locks, Take succeeds at once without keeping anyone out.
class NameLock {
  public:
    // The name of the lock for the files named path: ".name.lock" beside it, its stem shortened
    // as a temporary name's is, so that it is a name the folder takes for any name it takes.
    static std::string nameFor(const std::string& path);

    // Takes the lock named path, waiting for whoever holds it; beforeWaiting is called once,
    // before the wait, when the lock is held by another. Nothing, with the reason, when the lock
    // file cannot be made.
    static std::optional<NameLock> take(const std::string& path,
                                        const std::function<void()>& beforeWaiting,
                                        std::error_code& reason);

    NameLock(NameLock&& other) noexcept;
    NameLock& operator=(NameLock&&) = delete;
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;
    ~NameLock();  // lets go of the lock and removes its file

  private:
    struct State;
    explicit NameLock(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Puts every file parked or named in the folder since DeferSync, and the names, on the disk: one
// sync of the file system where the system has it (Linux's syncfs), else of the folder, whose
// files were flushed as they were parked. With namesOnly, only the names given in the folder
// (one flush of the folder). The system's reason on failure.
std::error_code SyncFolder(const std::string& folder, bool namesOnly = false);

// Rewrites an existing file in place with content and flushes it to disk: the fallback for a
// folder that takes no temporary file. Room for a longer content is taken first, so a disk too
// full for it leaves the file as it was.
bool RewriteInPlace(const std::string& path, std::string_view content);

// --- The process --------------------------------------------------------------------------

// What every program does first, before it opens any file: opens the null device on any of
// standard input, output and error that it was started without, so that no file opened later
// gets one of their numbers and takes in what is meant for the terminal; and makes a write
// beyond the file-size limit fail with an error instead of ending the process.
void PrepareProcess();

// One argument of the program, and whether it stands for itself. On Windows each program expands
// the wildcards of its own operands, as the shell does not, and one written in double quotes
// stands for itself; elsewhere every argument does, as the shell has expanded them already.
struct ProgramArgument {
    std::string text;
    bool literal = true;
};

// The program's arguments after its own name, as UTF-8 (on Windows read from the wide command
// line, whatever the code page).
std::vector<ProgramArgument> ProgramArguments(int argc, char** argv);

// A value of a settings file as the UTF-8 the program holds. On Windows, older programs wrote
// their settings in the system's ANSI code page (cp1252 in Western Europe and America): a value
// that is not valid UTF-8 is read in that page (the system's, not the process's, which is UTF-8
// in our programs). Elsewhere the bytes are names and stay as they are.
std::string FromSettingsText(std::string value);

}  // namespace core::fs
