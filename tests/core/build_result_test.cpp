// What BuildCompilation says it wrote, checksums taken while writing, and strict builds: every
// file must be in the compilation as it was measured, or nothing is put in place.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <memory>

#include "core/builder.h"
#include "core/compilation_reader.h"
#include "core/settings_memory.h"
#include "fixture.h"
#include "tests/support/write_faults.h"

namespace {

using test_support::ChangeAtFirstWrite;

using core::MessageKind;
using core_test::Bytes;
using core_test::Pattern;
using core_test::ReadBytes;
using core_test::WriteFile;

// What one build gives back: its result, and the messages in the order they were sent. A test that
// looks into messages[0] first asserts that there is exactly one.
struct Outcome {
    core::BuildResult result;
    std::vector<core::BuildMessage> messages;
};

class BuildResultTest : public core_test::TempDirTest {
  protected:
    // The base class's SetUp runs first, because dir() and Path() are used right behind it.
    void SetUp() override {
        TempDirTest::SetUp();
        folder_ = std::make_shared<const std::string>(dir());
        // An image of 1001 bytes is padded to 1004, so the first block behind it starts at offset
        // 1004, the number EntriesRead gives the reader. Another size here needs another number
        // there.
        WriteFile(Path("pellicor.gba"), Pattern(1001, 1));
    }

    // Writes the file, then makes its entry with MakeRomEntry. If no entry comes back the test is
    // marked as failed and goes on with a default entry, so an empty optional is not dereferenced.
    core::RomEntry Made(const std::string& name, const Bytes& content) {
        WriteFile(Path(name), content);
        auto entry = core::MakeRomEntry(folder_, name, memory_);
        EXPECT_TRUE(entry) << name;
        return entry.value_or(core::RomEntry{});
    }

    // Like Made, but through MeasureRomEntry, which also gives a reason for the failure text. The
    // tests build these entries with checksumWhileWriting set and read the checksum from the
    // build's result.
    core::RomEntry Measured(const std::string& name, const Bytes& content) {
        WriteFile(Path(name), content);
        std::error_code reason;
        auto entry = core::MeasureRomEntry(folder_, name, reason);
        EXPECT_TRUE(entry) << name << ": " << reason.message();
        return entry.value_or(core::RomEntry{});
    }

    // The three paths are taken by value, because BuildCompilation can empty the path of a file
    // that does not open. The caller's table of cases stays as it was. The remembered list is off,
    // so the settings file with the empty name plays no part.
    Outcome Build(const std::vector<core::RomEntry>& games, const core::BuildOptions& options = {},
                  std::string splash = "", std::string bios1 = "", std::string bios2 = "",
                  bool biosGames = false, const std::string& output = "out.gba") {
        // Only pointers are passed on. They point into the caller's vector, which outlives the
        // call.
        std::vector<const core::RomEntry*> entries;
        for (const core::RomEntry& game : games) {
            entries.push_back(&game);
        }
        Outcome run;
        run.result = core::BuildCompilation(
            core::kPellicorProfile, Path(output), splash, bios1, bios2, entries, false, biosGames,
            core::SettingsFile(""),
            [&](const core::BuildMessage& message) { run.messages.push_back(message); }, options);
        return run;
    }

    // The entries a reader finds behind the emulator image.
    std::size_t EntriesRead(const std::string& output) {
        const core::ReadResult read = core::ReadCompilationFile(
            Path(output), {core::kPellicorProfile.entryMagic, std::int64_t{1004}},
            [](const core::Block&) { return true; });
        EXPECT_TRUE(read.ok());
        return read.entries;
    }

    std::shared_ptr<const std::string> folder_;
    core::SettingsMemory memory_;
};

// A game that is gone leaves a gap in the list but none in the output: the result names only the
// games written, each with its index in the list that was passed in.
TEST_F(BuildResultTest, TheResultCountsWhatWasWritten) {
    WriteFile(Path("splash.bin"), Pattern(76800, 2));
    WriteFile(Path("bios1.bin"), Pattern(100, 3));
    WriteFile(Path("bios2.bin"), Pattern(101, 4));
    const std::vector<core::RomEntry> games = {Made("a.ngp", Pattern(3000, 5)),
                                               Made("gone.ngp", Pattern(40, 6)),
                                               Made("b.gg", Pattern(9, 7))};
    std::filesystem::remove(Path("gone.ngp"));  // the window's build leaves it out without a word
    const struct {
        const char* what;
        std::string splash, bios1, bios2;
        bool biosGames;
        // Two of the three games can be opened. One BIOS and the empty slot make 2 + 1 + 1 = 4,
        // and both BIOS files with the slot make 2 + 2 + 1 = 5. The splash is no entry and adds
        // nothing.
        std::size_t entries;
    } cases[] = {
        {"games only", "", "", "", false, 2},
        {"splash", Path("splash.bin"), "", "", false, 2},
        {"one BIOS and the empty slot", "", Path("bios1.bin"), "", true, 4},
        {"everything", Path("splash.bin"), Path("bios1.bin"), Path("bios2.bin"), true, 5},
        {"a BIOS that does not open, no empty slot", "", Path("none"), "", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = Build(games, {}, c.splash, c.bios1, c.bios2, c.biosGames);
        ASSERT_TRUE(run.result.written);
        EXPECT_EQ(run.result.entries, c.entries);
        // The reported size must agree with the file on disk, and the reported count with what a
        // separate reader finds there.
        EXPECT_EQ(run.result.bytes, static_cast<std::int64_t>(ReadBytes(Path("out.gba")).size()));
        EXPECT_EQ(EntriesRead("out.gba"), c.entries);
        ASSERT_EQ(run.result.games.size(), 2u);
        EXPECT_EQ(run.result.games[0].listIndex, 0u);
        EXPECT_EQ(run.result.games[0].checksum, games[0].checksum);
        EXPECT_EQ(run.result.games[0].imageLength, 3000);
        // b.gg is the second game written but the third in the list, so its index is 2. Its 9
        // bytes are padded, and the length reported is the padded one, 12.
        EXPECT_EQ(run.result.games[1].listIndex, 2u);
        EXPECT_EQ(run.result.games[1].imageLength, 12);
    }
    EXPECT_FALSE(Build(games, {}, "", "", "", false, "no/such/folder.gba").result);
}

// The summary of earlier versions read the output back and was misled by an emulator image that
// holds what looks like entries; the count now comes from the build itself.
TEST_F(BuildResultTest, EmulatorImagesThatLookLikeEntriesDoNotChangeTheCount) {
    core::EntryHeader fake;
    fake.magic = core::kPellicorProfile.entryMagic;
    // 64 header bytes and 960 image bytes make 1024, the size the look-alike is filled up to
    // below, so the false entry ends exactly where the emulator image does.
    fake.imageLength = 960;
    const auto header = core::EncodeEntryHeader(fake);
    Bytes lookAlike(header.begin(), header.end());  // a header covering the whole image
    lookAlike.resize(1024, 0);
    Bytes magicWords;
    // Each round adds 4 magic bytes and 4 bytes of 0x77, so the image is 800 bytes with a magic at
    // every eighth byte.
    for (int i = 0; i < 100; ++i) {
        magicWords.insert(magicWords.end(), fake.magic.begin(), fake.magic.end());
        magicWords.insert(magicWords.end(), 4, 0x77);
    }
    const std::vector<core::RomEntry> games = {Made("a.ngp", Pattern(300, 8))};
    for (const Bytes& emulator : {lookAlike, magicWords}) {
        WriteFile(Path("pellicor.gba"), emulator);
        const Outcome run = Build(games);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(run.result.entries, 1u);
        // Both images, 1024 and 800 bytes, are multiples of 4 and get no pad. Behind them come one
        // header of 64 bytes and a game of 300.
        EXPECT_EQ(run.result.bytes, static_cast<std::int64_t>(emulator.size()) + 64 + 300);
    }
}

// Each size is built twice from the same name and content, once with the checksum taken when the
// entry is made and once while the image is written. Equal files mean that the header carries the
// same checksum either way.
TEST_F(BuildResultTest, ChecksumsTakenWhileWritingGiveTheSameBytes) {
    // Sizes around the 16 bytes the checksum skips, and across the build's reads.
    for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 18u, 1000u, (1u << 20) + 3u}) {
        SCOPED_TRACE(size);
        const Bytes content = Pattern(size, static_cast<std::uint8_t>(size));
        // This build is finished before Measured writes game.ngp again, so the two never share a
        // half-written file.
        const Outcome read = Build({Made("game.ngp", content)}, {}, "", "", "", false, "read.gba");
        core::BuildOptions whileWriting;
        whileWriting.checksumWhileWriting = true;
        const Outcome measured =
            Build({Measured("game.ngp", content)}, whileWriting, "", "", "", false, "measured.gba");
        ASSERT_TRUE(read.result && measured.result);
        EXPECT_TRUE(ReadBytes(Path("read.gba")) == ReadBytes(Path("measured.gba")));
        ASSERT_EQ(measured.result.games.size(), 1u);
        EXPECT_EQ(measured.result.games[0].checksum, read.result.games[0].checksum);
    }
}

// Each case has one thing wrong, and exactly one message must come of it, an error. The old output
// must survive and the folder must hold as many files as before.
TEST_F(BuildResultTest, StrictBuildsRefuseEveryFileThatCannotBeTaken) {
    WriteFile(Path("splash.bin"), Pattern(76800, 2));
    WriteFile(Path("short.bin"), Pattern(1000, 2));
    WriteFile(Path("bios.bin"), Pattern(100, 3));
    std::filesystem::create_directory(Path("folder"));
    WriteFile(Path("out.gba"), "the old compilation");
    core::BuildOptions strict;
    strict.strict = true;
    struct Case {
        const char* what;
        // A function and not a ready list, so that the files are written, removed or grown when
        // the case's turn comes. Several cases use a.ngp, and each needs it in its own state.
        std::function<std::vector<core::RomEntry>()> games;
        std::string splash, bios1;
        MessageKind kind;
        std::string path;
        // The system's text for the failure, or empty where no system call failed and only the
        // size was wrong.
        std::string reason;
    };
    const Case cases[] = {
        {"a splash that is not there", [&] { return std::vector{Made("a.ngp", Pattern(40, 9))}; },
         Path("none.bin"), "", MessageKind::SplashMissing, Path("none.bin"),
         "No such file or directory"},
        {"a splash of the wrong size", [&] { return std::vector{Made("a.ngp", Pattern(40, 9))}; },
         Path("short.bin"), "", MessageKind::SplashWrongSize, Path("short.bin"), ""},
        {"a BIOS that is a folder", [&] { return std::vector{Made("a.ngp", Pattern(40, 9))}; }, "",
         Path("folder"), MessageKind::BiosMissing, Path("folder"), "Is a directory"},
        {"a game removed before the build",
         [&] {
             // The entry for b.ngp has to be made while the file still exists. The splash and the
             // BIOS of this case are good, so the missing game is the first thing the build can
             // object to.
             auto games = std::vector{Made("a.ngp", Pattern(40, 9)), Made("b.ngp", Pattern(8, 1))};
             std::filesystem::remove(Path("b.ngp"));
             return games;
         },
         Path("splash.bin"), Path("bios.bin"), MessageKind::GameMissing, Path("b.ngp"),
         "No such file or directory"},
        {"a game grown before the build",
         [&] {
             auto games = std::vector{Made("a.ngp", Pattern(40, 9))};
             WriteFile(Path("a.ngp"), Pattern(44, 9));
             return games;
         },
         "", "", MessageKind::FileChanged, Path("a.ngp"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<core::RomEntry> games = c.games();
        // Listed after games() has run, because that call adds and removes files itself. Taken
        // earlier, the count would blame the build for them.
        const std::vector<std::string> folder = core_test::ListFolder(dir());
        const Outcome run = Build(games, strict, c.splash, c.bios1);
        EXPECT_FALSE(run.result.written);
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0].kind, c.kind);
        EXPECT_EQ(run.messages[0].icon, core::MessageIcon::Error);
        EXPECT_EQ(run.messages[0].path, c.path);
        EXPECT_EQ(run.messages[0].reason ? run.messages[0].reason.message() : "", c.reason);
        EXPECT_EQ(core_test::ReadText(Path("out.gba")), "the old compilation");
        EXPECT_EQ(core_test::ListFolder(dir()).size(), folder.size()) << "a file left behind";
    }
    // The same files in a build that is not strict: the window's warnings, and a compilation.
    const Outcome lenient =
        Build({Made("a.ngp", Pattern(40, 9))}, {}, Path("short.bin"), Path("folder"));
    EXPECT_TRUE(lenient.result.written);
    // One warning for the splash of the wrong size, one for the BIOS that is a folder, and the
    // closing message.
    EXPECT_EQ(lenient.messages.size(), 3u);
}

// The build hands its buffer to the file once a megabyte is gathered, in the middle of the big
// game: a file that vanishes or changes size then is an error of a strict build.
TEST_F(BuildResultTest, FilesThatChangeWhileAStrictBuildReadsThem) {
    const Bytes big = Pattern(3 << 20, 5);
    const struct {
        const char* what;
        std::function<void()> change;
        MessageKind kind;
        std::string path;
    } cases[] = {
        {"the next game vanishes", [&] { std::filesystem::remove(Path("next.ngp")); },
         MessageKind::GameMissing, Path("next.ngp")},
        {"the next game shrinks", [&] { std::filesystem::resize_file(Path("next.ngp"), 4); },
         MessageKind::FileChanged, Path("next.ngp")},
        {"the game being read is cut short",
         [&] { std::filesystem::resize_file(Path("big.ngp"), 1 << 19); }, MessageKind::FileChanged,
         Path("big.ngp")},
        {"the game being read grows",
         [&] { std::filesystem::resize_file(Path("big.ngp"), (4 << 20) + 1); },
         MessageKind::FileChanged, Path("big.ngp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("out.gba"), "the old compilation");
        // Both games are written and measured afresh in each round, since the case before may have
        // removed or resized them. The entries describe the files as they are before the hook
        // changes them.
        const std::vector<core::RomEntry> games = {Measured("big.ngp", big),
                                                   Measured("next.ngp", Pattern(400, 6))};
        core::BuildOptions options;
        options.strict = true;
        options.checksumWhileWriting = true;
        // The change is tied to the first write of the output, so it falls after the build has
        // begun and while big.ngp, at 3 MB, is only partly read. Cutting that file to half a
        // megabyte puts its end before what was already read.
        options.write = ChangeAtFirstWrite(c.change);
        const Outcome run = Build(games, options);
        EXPECT_FALSE(run.result.written);
        // A single message, so the build stops at the first file that no longer fits and does not
        // go on to the next one.
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0].kind, c.kind);
        EXPECT_EQ(run.messages[0].path, c.path);
        EXPECT_EQ(core_test::ReadText(Path("out.gba")), "the old compilation");
    }
}

}  // namespace
