// Replacing a file as a whole: a temporary file beside it, made complete, then renamed over it,
// so that a failure at any point leaves the former file as it was.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace core {

// Follows symbolic links from path to the name they end at; that file may not exist yet.
std::string ResolveLinks(const std::string& path);

// An absolute name for a file that may not exist: links followed, its folder made canonical.
std::string CanonicalName(const std::string& path);

// What makes a file the same file, whatever name it goes by.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file a path names (links followed); nothing when it does not exist.
std::optional<FileIdentity> IdentityOf(const std::string& path);
std::optional<FileIdentity> IdentityOf(int fd);

// Whether an existing file may be changed: a regular file that the user may write and that has
// a write bit (a file without one is read-only even to a process that may write anywhere), and
// that opens for writing. A folder or other non-regular file is never writable here.
bool IsWritableFile(const std::string& path);

class ReplacementFile {
  public:
    // Creates an empty temporary file beside target, whose links must already be resolved:
    // an unnamed one where the file system makes them, so that a killed process leaves
    // nothing behind, else a hidden ".name.xxxxxxxx.tmp".
    // Nothing when the target exists and IsWritableFile would say no for it.
    // It gets the permission bits of the existing target (never its set-user-ID, set-group-ID
    // or sticky bit), or 0666 less the umask for a new one. The
    // folder is held open and both files are named relative to it, so a target whose path is
    // as long as the system allows still gets its temporary file, whose name is longer.
    static std::optional<ReplacementFile> Create(const std::string& target);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // an uncommitted temporary file is removed

    int fd() const { return fd_; }

    // Flushes the temporary file to disk, closes it and renames it over the target, then
    // flushes the folder. On failure the temporary file is removed and the target is untouched.
    bool Commit();

  private:
    ReplacementFile(int fd, int folderFd, std::string tempName, std::string targetName);
    bool NameUnnamed();
    void Discard();

    int fd_ = -1;
    int folderFd_ = -1;
    std::string tempName_;    // in the folder; empty while the file has no name
    std::string targetName_;  // in the folder
};

// Writes all of data at offset; false on any failure.
bool WriteAllAt(int fd, std::string_view data, off_t offset);

// Rewrites an existing file in place with content and flushes it to disk: the fallback for a
// folder that takes no temporary file.
bool RewriteInPlace(const std::string& path, std::string_view content);

}  // namespace core
