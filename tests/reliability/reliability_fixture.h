// Fixtures for the fault tests: a fresh folder per test, pictures of folder trees, small file
// systems mounted for a test, deep folders for long paths, and a walk over a compilation's headers.
#pragma once

#include "tests/support/files.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/build_profile.h"
#include "core/builder.h"
#include "core/entry_header.h"
#include "core/rom_entry.h"
#include "core/settings_memory.h"

namespace reliability_test {

using namespace test_support;

// Writes a file until the disk is full.
void FillUp(const std::string& path);
// A file of this length that takes no room on disk.
void MakeSparseFile(const std::string& path, std::int64_t length);

// Every name below a folder with what it is: a file's length and a hash of its bytes, a link's
// target, a folder. Two equal pictures mean nothing in the tree changed.
using TreePicture = std::map<std::string, std::string>;
TreePicture PictureOf(const std::string& folder);

// One entry found by walking a compilation's headers.
struct WalkedEntry {
    std::int64_t offset = 0;  // of its header
    core::EntryHeader header;
};

struct Walk {
    std::vector<WalkedEntry> entries;
    std::string error;  // empty when the headers chain exactly to the end of the file
};

// Walks the headers that follow the first leadingLength bytes (emulator image and splash).
Walk WalkEntries(const Bytes& compilation, std::int64_t leadingLength,
                 const std::array<std::uint8_t, 4>& magic);

// The image bytes behind a walked entry.
Bytes ImageOf(const Bytes& compilation, const WalkedEntry& entry);

// One build's messages, each as its text.
struct BuildRun {
    bool ok = false;
    std::vector<std::string> messages;
};

// The paths a build takes and may change.
struct BuildPaths {
    std::string splash;
    std::string bios1;
    std::string bios2;
};

// Each test gets its own folder as the current directory (the builder opens the emulator image
// there), removed afterwards however deep it grew; file systems mounted for it are unmounted.
class ReliabilityTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(std::string_view name) const;
    const std::string& dir() const { return dir_; }

    // Mounts a fresh tmpfs with these options (e.g. "size=256k") at dir/name. Nothing when the
    // machine does not let this process mount; the caller then skips.
    std::optional<std::string> MountTmpfs(std::string_view name, std::string_view options);
    // Makes an existing folder read-only by a bind mount, which binds root too.
    bool MountReadOnly(const std::string& folder);
    // Mounts a fresh small file system that ignores letter case at dir/name, through FUSE on a
    // loop device: "exfat" (exfat-fuse, which gives each spelling of a name its own inode) or
    // "ntfs" (lowntfs-3g with ignore_case). Nothing when the machine has no such tools or does
    // not let this process mount, with the reason in whyNot; the caller then skips.
    std::optional<std::string> MountCaseIgnoring(std::string_view name, std::string_view kind,
                                                 std::string& whyNot);

    // The game's entry, made from a file written here.
    core::RomEntry AddGame(const std::string& name, const Bytes& content);

    // A build with the Pellicor profile and the settings file dir/NGP.ini.
    BuildRun Build(const std::string& output, BuildPaths& paths,
                   const std::vector<core::RomEntry>& games, bool rememberList = false,
                   bool biosGames = false, const core::BuildOptions& options = {});

    const Bytes emulator_ = ToBytes("EMULATOR IMAGE..");  // 16 bytes: no pad
    std::shared_ptr<const std::string> folder_;
    core::SettingsMemory memory_;

  private:
    std::string dir_;
    std::filesystem::path formerDirectory_;
    std::vector<std::string> mounts_;
    std::vector<std::string> loopDevices_;
};

// A path of exactly length bytes that starts with base and a separator: folders with names of
// 150 bytes, then a file name of 50 to 200 bytes that ends in ".ngp". Nothing is made.
std::string LongPath(const std::string& base, std::size_t length);
// Makes the folders of an absolute path one by one and the file at its end, each relative to
// the folder before, so the path may be longer than a single call into the system accepts.
bool MakeFileByParts(const std::string& path, const Bytes& content);

}  // namespace reliability_test
