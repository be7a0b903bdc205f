// A disk that fills up during a build: every raw write made to fail in turn, and a real small
// file system. The build says "Can't write to %s.", and no partial file is left anywhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "reliability_fixture.h"

namespace {

using reliability_test::BuildPaths;
using reliability_test::FillUp;
using reliability_test::Pattern;
using reliability_test::PictureOf;
using reliability_test::ReadBytes;
using reliability_test::WriteFile;

// Holds an old list entry, so a build that rewrites the remembered list visibly changes the file.
constexpr const char* kSettings = "[config]\nsavelist=1\n[romlist]\ncount=1\n0=/old/a.ngp\n";

// The inputs come to more than 6 MiB: games of about 2.5 and 3 MiB, a small one and a 1 MiB BIOS.
// That gives many writes to fail and is too much for the 2 MiB disk used below.
class DiskFullTest : public reliability_test::ReliabilityTest {
  protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        // Large enough for several raw writes and for header patches of flushed bytes.
        games_.push_back(AddGame("big.ngp", Pattern((5 << 19) + 3, 1)));
        games_.push_back(AddGame("small.ngp", Pattern(999, 2)));
        games_.push_back(AddGame("second-big.ngp", Pattern(3 << 20, 3)));
        WriteFile(Path("splash.bin"), Pattern(76799, 4));
        WriteFile(Path("bios1.bin"), Pattern(1 << 20, 5));
        WriteFile(Path("NGP.ini"), kSettings);
    }

    // Returned by value because a build may alter the paths it is given; each run needs its own
    // copy.
    BuildPaths Inputs() const { return {Path("splash.bin"), Path("bios1.bin"), ""}; }

    std::vector<core::RomEntry> games_;
};

// Hands every write on to the file, except that the failOn-th fails as told.
core::WriteFault FailingWrite(int failOn, int error, int& calls) {
    // The counter is captured by reference, so it must outlive the build. A failOn of -1 never
    // matches, which turns the fault into a plain counter of writes.
    return [=, &calls](const core::RawWrite& write, const void* data, std::size_t size,
                       std::int64_t offset) {
        if (++calls == failOn) {
            if (error == 0) {
                return std::ptrdiff_t{0};  // no progress and no error
            }
            errno = error;
            return std::ptrdiff_t{-1};
        }
        return write(data, size, offset);
    };
}

TEST_F(DiskFullTest, EveryWriteThatFailsLeavesTheFormerStateAndSaysSo) {
    int total = 0;
    {
        BuildPaths paths = Inputs();
        // This run fails nothing and only learns how many writes a full build makes; total then
        // bounds the loop below.
        const auto run =
            Build(Path("reference.gba"), paths, games_, false, true, {FailingWrite(-1, 0, total)});
        ASSERT_TRUE(run.ok);
        ASSERT_GE(total, 8);
        unlink(Path("reference.gba").c_str());
    }
    const std::string output = Path("out.gba");
    for (const bool formerOutput : {false, true}) {
        if (formerOutput) {
            WriteFile(output, "the compilation of an earlier day");
        }
        // Taken after the former output is written, so in the second pass the picture includes it
        // and a failed build has to keep it.
        const auto picture = PictureOf(dir());
        for (int failOn = 1; failOn <= total; ++failOn) {
            // Each way a write can fail, at the first, a middle and the last write.
            const bool everyWay = failOn == 1 || failOn == total / 2 || failOn == total;
            // ENOSPC is tried at every write, the other four at three positions only. With 8
            // writes that is 8 + 4 * 3 = 20 builds per pass, the three being writes 1, 4 and 8.
            for (const int error : {ENOSPC, EDQUOT, EFBIG, EIO, 0}) {
                if (error != ENOSPC && !everyWay) {
                    continue;
                }
                SCOPED_TRACE("write " + std::to_string(failOn) + " of " + std::to_string(total) +
                             " fails with " + std::to_string(error) +
                             (formerOutput ? ", over a former output" : ""));
                // Starts again for each build, since failOn counts from that build's first write.
                int calls = 0;
                BuildPaths paths = Inputs();
                paths.bios2 = Path("missing-bios.bin");  // emptied on the way, handed back
                const auto run =
                    Build(output, paths, games_, true, true, {FailingWrite(failOn, error, calls)});
                EXPECT_FALSE(run.ok);
                ASSERT_FALSE(run.messages.empty());
                EXPECT_EQ(run.messages.back(), "Can't write to " + output + ".");
                EXPECT_EQ(paths.bios2, Path("missing-bios.bin"));
                // The picture takes in NGP.ini as well: although the list was to be remembered, a
                // failed build leaves the old one.
                EXPECT_EQ(PictureOf(dir()), picture);
            }
        }
    }
}

TEST_F(DiskFullTest, ASmallFileSystemThatFillsUpKeepsTheFormerOutput) {
    const auto disk = MountTmpfs("disk", "size=2m");
    if (!disk) {
        GTEST_SKIP() << "this process may not mount a tmpfs (not root, or no mount namespace)";
    }
    const std::string former = *disk + "/former.gba";
    WriteFile(former, Pattern(100 << 10, 9));
    const std::string fresh = *disk + "/fresh.gba";
    const auto diskPicture = PictureOf(*disk);
    const auto picture = PictureOf(dir());
    // One output already exists and the other does not. Both builds must leave the disk as it was,
    // the former file included.
    for (const std::string& output : {former, fresh}) {
        SCOPED_TRACE(output);
        BuildPaths paths = Inputs();
        const auto run = Build(output, paths, games_, true, true);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.messages, std::vector<std::string>{"Can't write to " + output + "."});
        EXPECT_EQ(PictureOf(*disk), diskPicture);
        EXPECT_EQ(PictureOf(dir()), picture);
    }
    // Room again: the same build goes through.
    unlink(former.c_str());
    // Only the 999-byte game goes in, with neither splash nor BIOS, so this build needs far less
    // room than the failed ones.
    BuildPaths paths{"", "", ""};
    std::vector<core::RomEntry> small = {games_[1]};
    EXPECT_TRUE(Build(fresh, paths, small).ok);
}

TEST_F(DiskFullTest, ASettingsFileOnAFullDiskKeepsItsFormerList) {
    const auto disk = MountTmpfs("disk", "size=64k");
    if (!disk) {
        GTEST_SKIP() << "this process may not mount a tmpfs (not root, or no mount namespace)";
    }
    // The compilation goes elsewhere; only the settings file's disk is full.
    WriteFile(*disk + "/NGP.ini", kSettings);
    // Has to follow the writing of NGP.ini, which would find no room on a full disk.
    FillUp(*disk + "/filler");
    std::vector<const core::RomEntry*> entries = {&games_[1]};
    std::string splash;
    std::string bios1;
    std::string bios2;
    std::vector<std::string> messages;
    // Calls the core directly in order to pass a settings file that lies on the other disk.
    const bool built =
        core::BuildCompilation(core::kPellicorProfile, Path("out.gba"), splash, bios1, bios2,
                               entries, true, false, core::SettingsFile(*disk + "/NGP.ini"),
                               [&](const core::BuildMessage& m) { messages.push_back(m.text); })
            .written;
    EXPECT_TRUE(built);
    // A list that can't be saved does not fail the build and is not reported: "Done!" is the only
    // message.
    EXPECT_EQ(messages, std::vector<std::string>{"Done!"});
    EXPECT_EQ(reliability_test::ReadText(*disk + "/NGP.ini"), kSettings);
    // The two files are NGP.ini and the filler.
    EXPECT_EQ(PictureOf(*disk).size(), 2u) << "a temporary file left over";
    EXPECT_EQ(ReadBytes(Path("out.gba")).size(), emulator_.size() + games_[1].storedSize);
}

}  // namespace
