// Game entries: checksum, sizes, default title and flags, and remembered settings.
#include "core/rom_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/fs/file_system.h"
#include "core/settings_memory.h"
#include "fixture.h"

namespace {

using core_test::Bytes;
using core_test::ToBytes;

// Each test gets its own instance, so `memory_` starts with nothing remembered and defaults show
// unless the test itself calls `Remember`.
class RomEntryTest : public core_test::TempDirTest {
  protected:
    // Writes the file, then builds its entry from disk. A repeated name replaces the earlier
    // content, and `memory_` is passed along, so settings remembered under the same checksum show
    // up in the result.
    std::optional<core::RomEntry> Make(const std::string& name, const Bytes& content) {
        core_test::WriteFile(Path(name), content);
        return core::MakeRomEntry(folder_, name, memory_);
    }

    // Null until `SetUp` has run, so `Make` cannot be used from a constructor.
    std::shared_ptr<const std::string> folder_;
    core::SettingsMemory memory_;

    // The base class goes first, so that `dir()` is read for this test's own folder.
    void SetUp() override {
        TempDirTest::SetUp();
        folder_ = std::make_shared<const std::string>(dir());
    }
};

TEST_F(RomEntryTest, ChecksumAndStoredSize) {
    struct Case {
        const char* what;
        Bytes content;
        std::uint32_t checksum;
        std::int32_t storedSize;
    };
    const Bytes check = ToBytes("123456789");
    // One byte in the second chunk the checksum reads, and a length that is no multiple of 4.
    Bytes acrossChunks(1048577 + 100);
    // The pattern repeats every 251 bytes, which does not divide a megabyte: byte 1048576 is 149,
    // not 0. A second chunk that was skipped, or read from the start again, would therefore change
    // the CRC.
    for (std::size_t i = 0; i < acrossChunks.size(); ++i) {
        acrossChunks[i] = static_cast<std::uint8_t>(i % 251);
    }
    // The checksum leaves out the first 16 bytes, so the first two cases agree and a file of 16
    // bytes or fewer gives 0. The stored size is the length rounded up to a multiple of 4, plus
    // 64: 25 bytes give 28 + 64 = 92, and 1048677 give 1048680 + 64 = 1048744.
    const Case cases[] = {
        {"crc of 123456789 behind 16 bytes", core_test::Concat({Bytes(16, 0xA5), check}),
         0xCBF43926u, 92},
        {"other first 16 bytes", core_test::Concat({ToBytes("any sixteen byte"), check}),
         0xCBF43926u, 92},
        {"empty", {}, 0, 64},
        {"one byte", Bytes(1, 7), 0, 68},
        {"sixteen bytes", Bytes(16, 0xEE), 0, 80},
        {"one megabyte", Bytes(1048576, 0), 0x0B66BA92u, 1048640},
        {"across the first megabyte", acrossChunks, 0x690D26B5u, 1048744},
    };
    for (const Case& c : cases) {
        const auto entry = Make("game.ngp", c.content);
        ASSERT_TRUE(entry) << c.what;
        EXPECT_EQ(entry->checksum, c.checksum) << c.what;
        EXPECT_EQ(entry->storedSize, c.storedSize) << c.what;
    }
}

TEST_F(RomEntryTest, PaddedSizeRoundsUpAndLeavesTheFileAtItsEnd) {
    const struct {
        std::size_t length;
        std::int64_t padded;
    } cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 8}, {4096, 4096}, {4097, 4100}};
    for (const auto& c : cases) {
        core_test::WriteFile(Path("f"), Bytes(c.length, 1));
        core::fs::UniqueFile file = core::fs::OpenForReading(Path("f"));
        ASSERT_TRUE(file);
        EXPECT_EQ(core::PaddedSize(file.get()), c.padded) << c.length;
        // The position is part of the contract: whoever reads the content after `PaddedSize` has
        // to seek back first.
        EXPECT_EQ(std::ftell(file.get()), static_cast<long>(c.length));
    }
}

TEST(DefaultTitle, Table) {
    const std::string letters31(31, 'L');
    // The name is cut to 31 bytes before the extension is looked for.
    // "Game.Name.Is.Very.Long.Indeed.Really.ngp" becomes "Game.Name.Is.Very.Long.Indeed.R", and
    // its last dot then ends the title after "Indeed"; the other order would leave ".R" behind. A
    // parenthesis ends the title except at the very front, and just one separator before it goes
    // too, so "Game__(J)" keeps a blank.
    const std::pair<std::string, std::string> cases[] = {
        {"Game (Japan).ngp", "Game"},
        {"Game_(Japan).ngp", "Game"},
        {"Game__(J).ngp", "Game "},
        {"_Game_.ngp", "_Game"},
        {"(a)b.ngp", "(a)b"},
        {"a(b).ngp", "a"},
        {"Game (1.1).ngp", "Game"},
        {"A__B.ngp", "A  B"},
        {".ngp", ""},
        {"noext", "noext"},
        {"", ""},
        {letters31 + ".ngp", letters31},
        {"Game.Name.Is.Very.Long.Indeed.Really.ngp", "Game.Name.Is.Very.Long.Indeed"},
        {"NoDotWithinTheFirst31Characters_x.ngp", "NoDotWithinTheFirst31Characters"},
        // A UTF-8 sequence that would straddle byte 31 is left out whole.
        {std::string(30, 'a') + "\xC3\xA9.ngp", std::string(30, 'a')},
        {"J\xC3\xA9r\xC3\xB4me_(Fr).ngp", "J\xC3\xA9r\xC3\xB4me"},
    };
    for (const auto& [name, title] : cases) {
        EXPECT_EQ(core::DefaultTitle(name), title) << name;
    }
}

TEST(CutTitle, NeverSplitsAUtf8SequenceAndKeepsOtherBytes) {
    const std::string a30(30, 'a');
    // The limit is 31 bytes, indexes 0 to 30. A sequence that ends exactly there stays, as 27
    // letters and a 4-byte character do; one that reaches index 31 is dropped from its first byte,
    // which leaves a title shorter than the limit.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(40, 'a'), std::string(31, 'a')},
        {a30 + "\xC3\xA9", a30},                                        // 2-byte sequence at 30..31
        {std::string(29, 'a') + "\xE2\x82\xAC", std::string(29, 'a')},  // 3-byte at 29..31
        {std::string(28, 'a') + "\xF0\x9F\x98\x80", std::string(28, 'a')},  // 4-byte at 28..31
        {std::string(27, 'a') + "\xF0\x9F\x98\x80!", std::string(27, 'a') + "\xF0\x9F\x98\x80"},
        {a30 + "\xC3x", a30 + "\xC3"},  // not a sequence: cut as it is
        {a30 + "\xFF\xFE", a30 + "\xFF"},
        {a30 + "\xED\xA0\x80", a30 + "\xED"},  // an encoded surrogate is not valid UTF-8
    };
    for (const auto& [text, cut] : cases) {
        EXPECT_EQ(core::CutTitle(text), cut) << text;
    }
}

TEST(DefaultFlags, GameGearMarksAreCaseSensitiveAnywhere) {
    // The dot belongs to the mark, so "gg" alone gives no flag, while "a.WSC" already contains
    // ".WS".
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"x.gg", core::FLAG_GAMEGEAR},
        {"x.gg.bak", core::FLAG_GAMEGEAR},
        {"x.WS", core::FLAG_GAMEGEAR},
        {"a.WSC", core::FLAG_GAMEGEAR},
        {"x.GG", 0},
        {"x.ws", 0},
        {"x.Ws", 0},
        {"game.ngp", 0},
        {"gg", 0},
    };
    for (const auto& [name, flags] : cases) {
        EXPECT_EQ(core::DefaultFlags(name), flags) << name;
    }
}

TEST_F(RomEntryTest, NewEntryTakesItsDefaults) {
    const auto entry = Make("Sonic_(World).gg", Bytes(100, 3));
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry->directory, dir());
    EXPECT_EQ(entry->fileName, "Sonic_(World).gg");
    EXPECT_EQ(entry->title, "Sonic");
    EXPECT_EQ(entry->flags, core::FLAG_GAMEGEAR);
    EXPECT_EQ(entry->followValue, 0);
    EXPECT_EQ(core::EntryPath(*entry), Path("Sonic_(World).gg"));
}

TEST_F(RomEntryTest, FilesThatDoNotOpenGiveNoEntry) {
    EXPECT_FALSE(core::MakeRomEntry(folder_, "missing.ngp", memory_));
    // Neither has a length to store; the pipe would block and the device would never end.
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.ngp")));
    EXPECT_FALSE(core::MakeRomEntry(folder_, "folder.ngp", memory_));
#ifdef _WIN32
    // The null device answers to its name in every folder.
    EXPECT_FALSE(core::MakeRomEntry(folder_, "NUL", memory_));
#else
    ASSERT_EQ(symlink("/dev/urandom", Path("random.ngp").c_str()), 0);
    EXPECT_FALSE(core::MakeRomEntry(folder_, "random.ngp", memory_));
    // The skip returns from the test, so the pipe check has to stay last or the checks after it
    // would be lost.
    if (test_support::kNoFifos != nullptr) {
        GTEST_SKIP() << "the rest ran; a pipe did not: " << test_support::kNoFifos;
    }
    // Opening a pipe for reading waits for a writer, and there is none here: if `MakeRomEntry`
    // opened it in the ordinary way, the test would hang rather than fail.
    ASSERT_EQ(mkfifo(Path("pipe.ngp").c_str(), 0644), 0);
    EXPECT_FALSE(core::MakeRomEntry(folder_, "pipe.ngp", memory_));
#endif
}

TEST_F(RomEntryTest, FileTooLargeForTheHeaderGivesNoEntry) {
    if (test_support::kNoHugeFiles != nullptr) {
        GTEST_SKIP() << test_support::kNoHugeFiles;
    }
    // Sparse, so the test writes almost nothing to disk.
    for (const std::int64_t length : {std::int64_t{0x80000000}, core::kMaxImageLength + 1}) {
        core_test::WriteFile(Path("huge.ngp"), "");
        // This overload throws if the file system refuses the length, so a file left short cannot
        // pass for a huge one.
        std::filesystem::resize_file(Path("huge.ngp"), static_cast<std::uintmax_t>(length));
        EXPECT_FALSE(core::MakeRomEntry(folder_, "huge.ngp", memory_)) << length;
    }
}

TEST_F(RomEntryTest, RememberedSettingsFollowTheChecksum) {
    const Bytes game = core_test::Concat({Bytes(16, 1), ToBytes("the game itself")});
    auto first = Make("first.ngp", game);
    ASSERT_TRUE(first);
    first->title = "My Title";
    first->flags = core::FLAG_PAL | core::FLAG_FOLLOWMEM;
    first->followValue = -5;
    memory_.Remember(*first);

    // Another folder, another name, other first 16 bytes: the same game to the checksum.
    ASSERT_TRUE(std::filesystem::create_directory(Path("other")));
    Bytes copy = game;
    // Index 3 lies within the 16 bytes the checksum leaves out, so the copy keeps the checksum of
    // the original.
    copy[3] = 99;
    core_test::WriteFile(Path("other/renamed.gg"), copy);
    const auto second = core::MakeRomEntry(std::make_shared<const std::string>(Path("other")),
                                           "renamed.gg", memory_);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, "My Title");
    // The name ends in ".gg", which by default gives `FLAG_GAMEGEAR`; its absence shows that
    // remembered flags replace the defaults instead of being added to them.
    EXPECT_EQ(second->flags, core::FLAG_PAL | core::FLAG_FOLLOWMEM);
    EXPECT_EQ(second->followValue, -5);

    // Remembering again overwrites; Recall changes nothing.
    first->title = "Changed";
    memory_.Remember(*first);
    EXPECT_EQ(memory_.Recall(first->checksum)->title, "Changed");
    EXPECT_EQ(memory_.Recall(first->checksum)->title, "Changed");
    EXPECT_FALSE(memory_.Recall(first->checksum + 1));

    // A game never remembered gets the defaults.
    const auto other = Make("Other_Game.ngp", ToBytes("0123456789abcdefdifferent"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->title, "Other Game");
}

}  // namespace
