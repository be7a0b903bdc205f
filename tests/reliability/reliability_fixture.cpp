// Fixtures for the fault tests.
#include "reliability_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/settings_file.h"

namespace reliability_test {
namespace {

// Runs a shell command with its output thrown away; whether it succeeded.
bool RunQuietly(const std::string& command) {
    // The status is zero only when the shell ends normally with code 0, so a missing tool, which
    // the shell reports as 127, counts as a failure.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The first line a shell command prints, when it succeeds.
std::optional<std::string> OutputOf(const std::string& command) {
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    // pclose stands first in the test so that the child is reaped even when it printed nothing.
    if (pclose(pipe) != 0 || !got) {
        return std::nullopt;
    }
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace
namespace {

// 64 MiB, or 67108864 bytes: up to this length a file is pictured by a hash of its bytes, beyond
// it by its modification time, which spares reading a huge sparse file.
constexpr std::int64_t kHashedLength = std::int64_t{64} << 20;

// Reads from the descriptor's present position. A read error ends the loop as the end of the file
// does, so the hash then covers the bytes read before it.
std::uint64_t HashOfFile(int fd) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            hash = (hash ^ buffer[static_cast<std::size_t>(i)]) * 1099511628211ull;
        }
    }
    return hash;
}

// Closing a listing closes its descriptor too, hence the copy: callers go on using folderFd for
// the names returned. The copy shares its read position with folderFd, so one descriptor is good
// for one listing. The names are gathered before the caller acts on them, so RemoveBelow does not
// delete from a folder while it is being read. A folder that cannot be listed gives no names.
std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    const int copy = dup(folderFd);
    DIR* listing = copy >= 0 ? fdopendir(copy) : nullptr;
    if (listing == nullptr) {
        // A failed fdopendir does not take over the descriptor, so it still has to be closed here.
        if (copy >= 0) {
            close(copy);
        }
        return names;
    }
    while (const dirent* item = readdir(listing)) {
        const std::string name = item->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// Keys are paths relative to the folder first pictured: a file b in a folder a gives "a" and
// "a/b". One descriptor stays open for each level of depth, and a name that is gone by the time it
// is looked at is left out.
void Picture(int folderFd, const std::string& prefix, TreePicture& picture) {
    for (const std::string& name : NamesIn(folderFd)) {
        struct stat info {};
        // Links are looked at, not followed, so a loop of links cannot make the recursion endless.
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        const std::string key = prefix + name;
        if (S_ISLNK(info.st_mode)) {
            // For a link the size is the length of its target. readlinkat adds no final NUL and
            // returns -1 on failure, which the max below turns into an empty target.
            std::vector<char> target(static_cast<std::size_t>(info.st_size) + 1);
            const ssize_t length = readlinkat(folderFd, name.c_str(), target.data(), target.size());
            picture[key] = "link to " + std::string(target.data(), std::max<ssize_t>(length, 0));
        } else if (S_ISDIR(info.st_mode)) {
            // Noted before the folder is opened, so one that cannot be opened still shows in the
            // picture.
            picture[key] = "folder";
            const int inner = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (inner >= 0) {
                Picture(inner, key + "/", picture);
                close(inner);
            }
        } else if (S_ISREG(info.st_mode)) {
            std::string text = "file of " + std::to_string(info.st_size) + " bytes";
            if (info.st_size <= kHashedLength) {
                const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC);
                text += ", hash " + std::to_string(fd >= 0 ? HashOfFile(fd) : 0);
                if (fd >= 0) {
                    close(fd);
                }
            } else {
                text += ", changed " + std::to_string(info.st_mtim.tv_sec) + "." +
                        std::to_string(info.st_mtim.tv_nsec);
            }
            picture[key] = text;
        } else {
            // Pipes and devices are described without being opened: opening a pipe that has no
            // writer would block, and a device such as /dev/zero has no end.
            picture[key] = "other, mode " + std::to_string(info.st_mode);
        }
    }
}

// Removes everything below a folder, by names relative to it, so no path grows too long.
void RemoveBelow(int folderFd) {
    for (const std::string& name : NamesIn(folderFd)) {
        struct stat info {};
        // A link to a folder counts as a link here and is unlinked below, so what it points to is
        // left alone.
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int inner = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (inner >= 0) {
                RemoveBelow(inner);
                close(inner);
            }
            // The contents go first because a folder can be removed only when it is empty.
            unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

}  // namespace

// Writes a file until the disk is full.
void FillUp(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    const std::string block(4096, 'f');
    // A block taken in part still counts as progress; the loop stops at the first write that takes
    // nothing. Call this on a small file system mounted for the test, since elsewhere it would use
    // up the machine's disk.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

void MakeSparseFile(const std::string& path, std::int64_t length) {
    WriteFile(path, "");
    // The length added by truncate reads as zero bytes. A failed assertion leaves just this
    // helper, not the test that called it.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(length)), 0) << path;
}

// The folder itself has no key, so a test folder with just pellicor.gba and NGP.ini gives a
// picture of size 2. A folder that cannot be opened gives an empty picture, as an empty folder
// does.
TreePicture PictureOf(const std::string& folder) {
    TreePicture picture;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        Picture(fd, "", picture);
        close(fd);
    }
    return picture;
}

// With 16 leading bytes and one image of 1000 bytes, the header is at 16 and the next position is
// 16 + 64 + 1000 = 1080. A file of 1080 bytes then ends the walk without an error. After an error
// the entries found before it are still returned.
Walk WalkEntries(const Bytes& compilation, std::int64_t leadingLength,
                 const std::array<std::uint8_t, 4>& magic) {
    Walk walk;
    const auto size = static_cast<std::int64_t>(compilation.size());
    std::int64_t at = leadingLength;
    while (at < size) {
        // Checked before the header is taken, because first() on a span requires that many bytes
        // to be there.
        if (size - at < static_cast<std::int64_t>(core::kEntryHeaderSize)) {
            walk.error = "a header cut short at " + std::to_string(at);
            return walk;
        }
        const auto bytes = std::span(compilation).subspan(static_cast<std::size_t>(at));
        const auto header = core::DecodeEntryHeader(bytes.first<core::kEntryHeaderSize>());
        if (!header || header->magic != magic) {
            walk.error = "no header at " + std::to_string(at);
            return walk;
        }
        const std::int64_t next = at + 64 + header->imageLength;
        if (header->imageLength % 4 != 0 || next > size) {
            walk.error = "an image of " + std::to_string(header->imageLength) + " bytes at " +
                         std::to_string(at) + " that the file does not hold";
            return walk;
        }
        walk.entries.push_back({at, *header});
        at = next;
    }
    // The loop rejects an image that passes the end, so the two can differ here only when
    // leadingLength was already beyond the file.
    if (at != size) {
        walk.error = "the leading part is longer than the file";
    }
    return walk;
}

// The entry must come from a walk over the same bytes, as the range is not checked again. An entry
// at 16 with an image of 1000 bytes gives bytes 80 to 1079.
Bytes ImageOf(const Bytes& compilation, const WalkedEntry& entry) {
    const auto start = compilation.begin() + entry.offset + 64;
    return Bytes(start, start + entry.header.imageLength);
}

void ReliabilityTest::SetUp() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/reliability.XXXXXX";
    // mkdtemp replaces the X letters in pattern itself, so pattern holds the real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = std::filesystem::canonical(pattern).string();
    // Saved before the change of folder, so that TearDown can go back.
    formerDirectory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    folder_ = std::make_shared<const std::string>(dir_);
    WriteFile(Path("pellicor.gba"), emulator_);
}

// The order matters: first out of the folder, then the mounts, then the loop devices beneath them,
// and the files last. Deleting before unmounting would reach into the mounted file systems and
// fail at their mount points.
void ReliabilityTest::TearDown() {
    std::filesystem::current_path(formerDirectory_);
    // Newest first, so that a mount made on top of another goes before it. MNT_DETACH lets go of
    // one that is still in use.
    for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount) {
        umount2(mount->c_str(), MNT_DETACH);
    }
    // A loop device still held by a FUSE daemon that is shutting down is freed when it lets go.
    for (const std::string& device : loopDevices_) {
        RunQuietly("losetup -d " + device);
    }
    const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        RemoveBelow(fd);
        close(fd);
    }
    rmdir(dir_.c_str());
}

std::string ReliabilityTest::Path(std::string_view name) const {
    return dir_ + "/" + std::string(name);
}

std::optional<std::string> ReliabilityTest::MountTmpfs(std::string_view name,
                                                       std::string_view options) {
    const std::string point = Path(name);
    if (mkdir(point.c_str(), 0755) != 0) {
        return std::nullopt;
    }
    const std::string data(options);
    if (mount("reliability", point.c_str(), "tmpfs", 0, data.c_str()) != 0) {
        return std::nullopt;
    }
    // Noted only once mounted, so TearDown unmounts nothing else; after a failure it just removes
    // the empty folder.
    mounts_.push_back(point);
    return point;
}

bool ReliabilityTest::MountReadOnly(const std::string& folder) {
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return false;
    }
    // Linux ignores the read-only flag on a first bind, so a second call has to set it. The bind
    // is noted between the two, and is undone even when the remount fails.
    mounts_.push_back(folder);
    return mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::optional<std::string> ReliabilityTest::MountCaseIgnoring(std::string_view name,
                                                              std::string_view kind,
                                                              std::string& whyNot) {
    // A kind other than "exfat" is treated as "ntfs".
    const bool exfat = kind == "exfat";
    const std::string format = exfat ? "mkfs.exfat" : "mkntfs";
    const std::string mounter = exfat ? "mount.exfat-fuse" : "lowntfs-3g";
    for (const std::string& tool : {std::string("losetup"), format, mounter}) {
        if (!RunQuietly("command -v " + tool)) {
            whyNot = tool + " is not installed";
            return std::nullopt;
        }
    }
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
        whyNot = "mounting through FUSE on a loop device needs root and /dev/fuse";
        return std::nullopt;
    }
    const std::string image = Path(std::string(name) + ".img");
    const std::string point = Path(name);
    MakeSparseFile(image, 32 << 20);
    if (mkdir(point.c_str(), 0755) != 0) {
        whyNot = "cannot make the image file or its mount point";
        return std::nullopt;
    }
    const std::optional<std::string> device = OutputOf("losetup -f --show " + image);
    if (!device || device->empty()) {
        whyNot = "no free loop device";
        return std::nullopt;
    }
    // Noted before formatting, so the device is released even when a later step fails.
    loopDevices_.push_back(*device);
    const std::string make = exfat ? "mkfs.exfat " + *device : "mkntfs -Q -F " + *device;
    const std::string mountIt = exfat ? "mount.exfat-fuse " + *device + " " + point
                                      : "lowntfs-3g -o ignore_case " + *device + " " + point;
    if (!RunQuietly(make) || !RunQuietly(mountIt)) {
        whyNot = "the " + std::string(kind) + " file system could not be made or mounted";
        return std::nullopt;
    }
    mounts_.push_back(point);
    return point;
}

core::RomEntry ReliabilityTest::AddGame(const std::string& name, const Bytes& content) {
    WriteFile(Path(name), content);
    auto entry = core::MakeRomEntry(folder_, name, memory_);
    EXPECT_TRUE(entry) << name;
    // The failed expectation above does not stop the test, which goes on with an empty entry.
    return entry.value_or(core::RomEntry{});
}

BuildRun ReliabilityTest::Build(const std::string& output, BuildPaths& paths,
                                const std::vector<core::RomEntry>& games, bool rememberList,
                                bool biosGames, const core::BuildOptions& options) {
    // These point into games, which must stay unchanged until the build returns.
    std::vector<const core::RomEntry*> entries;
    for (const core::RomEntry& game : games) {
        entries.push_back(&game);
    }
    BuildRun run;
    run.ok = core::BuildCompilation(
                 core::kPellicorProfile, output, paths.splash, paths.bios1, paths.bios2, entries,
                 rememberList, biosGames, core::SettingsFile(Path("NGP.ini")),
                 [&](const core::BuildMessage& message) { run.messages.push_back(message.text); },
                 options)
                 .written;
    return run;
}

// For base "/tmp" and length 500, 495 bytes remain after "/tmp/". Two folders of 151 bytes with
// their separators leave 193, which become 189 letters and ".ngp". The loop stops at 200 or less
// and takes 151 from at least 201, so the file name has 50 bytes or more once a folder was added.
// The length must leave at least 4 bytes after the separator, as rest is unsigned.
std::string LongPath(const std::string& base, std::size_t length) {
    std::string path = base + "/";
    std::size_t rest = length - path.size();
    for (char letter = 'a'; rest > 200; letter = letter == 'z' ? 'a' : letter + 1) {
        path += std::string(150, letter) + "/";
        rest -= 151;
    }
    path += std::string(rest - 4, 'g') + ".ngp";
    return path;
}

// For "/tmp/x.ngp" the search from 1 finds the slash at 4, giving the folder "tmp"; from 5 there
// is none, so "x.ngp" is the file. One folder descriptor is held from step to step.
bool MakeFileByParts(const std::string& path, const Bytes& content) {
    int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t at = 1;
    for (;;) {
        const std::size_t slash = path.find('/', at);
        const std::string name = path.substr(at, slash == std::string::npos ? slash : slash - at);
        if (slash == std::string::npos) {
            const int fd =
                openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            close(folder);
            if (fd < 0) {
                return false;
            }
            // A write that takes fewer bytes than asked counts as a failure.
            const bool written =
                write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
            return close(fd) == 0 && written;
        }
        // The result is ignored because the folder may already exist; the open that follows
        // decides.
        mkdirat(folder, name.c_str(), 0755);
        const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        if (inner < 0) {
            return false;
        }
        folder = inner;
        at = slash + 1;
    }
}

}  // namespace reliability_test
