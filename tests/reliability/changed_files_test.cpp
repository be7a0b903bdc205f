// Game, BIOS and splash files that change between being added and being built, or while the
// build reads them: the compilation's headers always agree with the bytes behind them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

#include "reliability_fixture.h"
#include "core/settings.h"
#include "tests/support/write_faults.h"

namespace {

using test_support::ChangeAtFirstWrite;

using reliability_test::BuildPaths;
using reliability_test::Bytes;
using reliability_test::Pattern;
using reliability_test::ReadBytes;
using reliability_test::WalkEntries;
using reliability_test::WriteFile;

Bytes Padded(Bytes bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

class ChangedFilesTest : public reliability_test::ReliabilityTest {
  protected:
    // The compilation's entries after the emulator image (and a splash when there is one).
    reliability_test::Walk Entries(const std::string& output, bool splash = false) {
        return WalkEntries(ReadBytes(output),
                           static_cast<std::int64_t>(emulator_.size()) + (splash ? 76800 : 0),
                           core::kPellicorProfile.entryMagic);
    }
};

TEST_F(ChangedFilesTest, FilesChangedBetweenAddingAndBuilding) {
    const std::size_t kChunk = std::size_t{1} << 20;  // the size the build reads in
    struct Case {
        const char* what;
        std::size_t before;
        std::function<void(const std::string& path)> change;
        std::optional<Bytes> after;  // nothing: the entry is left out
    };
    const Case cases[] = {
        {"removed", 100, [](const std::string& p) { unlink(p.c_str()); }, std::nullopt},
        {"emptied", 100, [](const std::string& p) { WriteFile(p, Bytes{}); }, Bytes{}},
        {"shrunk by one byte", 101,
         [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 100), 0); }, Pattern(100, 7)},
        {"grown by one byte", 100, [](const std::string& p) { WriteFile(p, Pattern(101, 7)); },
         Pattern(101, 7)},
        {"grown across a read", 100,
         [&](const std::string& p) { WriteFile(p, Pattern(kChunk + 5, 7)); },
         Pattern(kChunk + 5, 7)},
        {"shrunk from many reads to one", 3 * kChunk + 1,
         [](const std::string& p) { WriteFile(p, Pattern(17, 7)); }, Pattern(17, 7)},
        {"replaced by a folder", 100,
         [](const std::string& p) {
             unlink(p.c_str());
             ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
         },
         std::nullopt},
        {"replaced by a link to an endless device", 100,
         [](const std::string& p) {
             unlink(p.c_str());
             ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0);
         },
         std::nullopt},
        {"replaced by a pipe", 100,
         [](const std::string& p) {
             unlink(p.c_str());
             ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
         },
         std::nullopt},
        {"grown too large for an entry", 100,
         [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), off_t{0x80000000}), 0); },
         std::nullopt},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "changing" + std::to_string(++number) + ".ngp";
        std::vector<core::RomEntry> games = {AddGame("before.ngp", Pattern(40, 1)),
                                             AddGame(name, Pattern(c.before, 7)),
                                             AddGame("after.ngp", Pattern(60, 2))};
        c.change(Path(name));
        unlink(Path("NGP.ini").c_str());  // the builder removes no key of an earlier case
        BuildPaths paths;
        const auto run = Build(Path("out.gba"), paths, games, true);
        ASSERT_TRUE(run.ok);
        const Bytes output = ReadBytes(Path("out.gba"));
        const auto walk = Entries(Path("out.gba"));
        ASSERT_EQ(walk.error, "");
        std::vector<Bytes> images;
        for (const auto& entry : walk.entries) {
            images.push_back(reliability_test::ImageOf(output, entry));
        }
        std::vector<Bytes> expected = {Padded(Pattern(40, 1))};
        if (c.after) {
            expected.push_back(Padded(*c.after));
        }
        expected.push_back(Padded(Pattern(60, 2)));
        EXPECT_EQ(images, expected);
        // The header keeps what the entry was made with, but for the length it measures.
        ASSERT_EQ(walk.entries.size(), expected.size());
        EXPECT_EQ(walk.entries[1].header.title, c.after ? games[1].title : games[2].title);
        // A game left out keeps no place in the remembered list.
        const auto list = core::ReadRememberedList(core::SettingsFile(Path("NGP.ini")));
        EXPECT_EQ(list.size(), expected.size());
        unlink(Path(name).c_str());
        rmdir(Path(name).c_str());
    }
}

TEST_F(ChangedFilesTest, FilesChangedWhileTheBuildReadsThem) {
    // The build hands its buffer to the file once a megabyte is gathered: by then it is in the
    // middle of the big game, whose file is then cut short, grown or replaced.
    const Bytes big = Pattern(3 << 20, 5);
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 1 << 19), 0); }},
        {"emptied", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 0), 0); }},
        {"grown",
         [](const std::string& p) {
             const int fd = open(p.c_str(), O_WRONLY | O_APPEND);
             const Bytes more = Pattern((1 << 20) + 3, 6);
             ASSERT_EQ(write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
             close(fd);
         }},
        {"removed", [](const std::string& p) { unlink(p.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("splash.bin"), Pattern(76800, 3));
        WriteFile(Path("bios1.bin"), Pattern(1001, 4));
        std::vector<core::RomEntry> games = {AddGame("big.ngp", big),
                                             AddGame("small.ngp", Pattern(33, 8))};
        const std::string bigPath = Path("big.ngp");
        BuildPaths paths{Path("splash.bin"), Path("bios1.bin"), ""};
        const auto run = Build(Path("out.gba"), paths, games, false, true,
                               {ChangeAtFirstWrite([&] { c.change(bigPath); })});
        ASSERT_TRUE(run.ok);
        const Bytes output = ReadBytes(Path("out.gba"));
        const auto walk = Entries(Path("out.gba"), true);
        ASSERT_EQ(walk.error, "");
        ASSERT_EQ(walk.entries.size(), 4u);  // BIOS, big, small, empty slot
        const Bytes image = reliability_test::ImageOf(output, walk.entries[1]);
        // What was read of the big game is its own bytes, from its start.
        const std::size_t same = std::min(image.size(), big.size());
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + same, big.begin()));
        EXPECT_EQ(reliability_test::ImageOf(output, walk.entries[2]), Padded(Pattern(33, 8)));
        EXPECT_EQ(walk.entries[3].header.title, "-- Empty --");
    }
}

TEST_F(ChangedFilesTest, InputsAndOutputsThatAreNoFiles) {
    // Folders, pipes without a writer and devices: no length to store, and a pipe or a device
    // could keep a read waiting or going for ever. Each counts as a file that does not open.
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
    std::vector<core::RomEntry> games = {AddGame("game.ngp", Pattern(40, 1))};
    for (const char* name : {"folder", "pipe", "zero"}) {
        SCOPED_TRACE(name);
        BuildPaths paths{Path(name), Path(name), Path(name)};
        const auto run = Build(Path("out.gba"), paths, games, false, true);
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.messages,
                  (std::vector<std::string>{"Can't open splash file.", "Can't open SMS BIOS.",
                                            "Can't open GG BIOS.", "Done!"}));
        EXPECT_EQ(ReadBytes(Path("out.gba")).size(), emulator_.size() + games[0].storedSize);

        // The emulator image itself.
        ASSERT_EQ(rename(Path("pellicor.gba").c_str(), Path("emulator.bak").c_str()), 0);
        ASSERT_EQ(symlink(name, Path("pellicor.gba").c_str()), 0);
        BuildPaths none;
        const auto noEmulator = Build(Path("out.gba"), none, games);
        EXPECT_FALSE(noEmulator.ok);
        EXPECT_EQ(noEmulator.messages, std::vector<std::string>{"Can't open pellicor.gba"});
        unlink(Path("pellicor.gba").c_str());
        ASSERT_EQ(rename(Path("emulator.bak").c_str(), Path("pellicor.gba").c_str()), 0);
    }

    // An output that is a device or a pipe, or a link to one, is never replaced by a file.
    const bool device = mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_TRUE(device || errno == EPERM);
    ASSERT_EQ(symlink("pipe", Path("pipe-link").c_str()), 0);
    for (const char* name : {"pipe", "pipe-link", "null", "folder"}) {
        if (std::string_view(name) == "null" && !device) {
            continue;  // no device node without the right to make one
        }
        SCOPED_TRACE(name);
        const auto picture = reliability_test::PictureOf(dir());
        BuildPaths paths;
        const auto run = Build(Path(name), paths, games);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.messages, std::vector<std::string>{"Can't write to " + Path(name) + "."});
        EXPECT_EQ(reliability_test::PictureOf(dir()), picture);
    }
}

}  // namespace
