// Files of 0, 1, 16 and 17 bytes and of 2 GiB and more (sparse) as games, BIOS images and
// splash: what an entry gets, what the build writes, and what it says.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "reliability_fixture.h"

namespace {

using reliability_test::BuildPaths;
using reliability_test::Bytes;
using reliability_test::MakeSparseFile;
using reliability_test::Pattern;
using reliability_test::ReadBytes;
using reliability_test::WalkEntries;
using reliability_test::WriteFile;

// The first length that a signed 32-bit number cannot hold.
constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
// The first length that becomes 0 when cut to 32 bits, so a file of k4GiB + 17 bytes would pass
// for one of 17 if a size were narrowed on the way.
constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

// The expected form of an image in the output: zeros are added up to the next multiple of four. 17
// bytes give (17 + 3) / 4 * 4 = 20, while 16 stay 16 and 0 stay 0.
Bytes Padded(Bytes bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    return bytes;
}

class FileSizeTest : public reliability_test::ReliabilityTest {};

TEST_F(FileSizeTest, SmallGamesAreEntriesAndTheShortestAreMarkedAsBios) {
    for (const std::size_t size : {0, 1, 16, 17}) {
        SCOPED_TRACE(size);
        const Bytes content = Pattern(size, 9);
        const std::string name = "game" + std::to_string(size) + ".ngp";
        const core::RomEntry game = AddGame(name, content);
        // The first 16 bytes do not count towards the checksum. Of these sizes only 17 has a byte
        // beyond them, hence the length of 1; the others must give 0. The padding zeros are not
        // summed either.
        const std::uint32_t checksum =
            size > 16 ? static_cast<std::uint32_t>(crc32(0, content.data() + 16, 1)) : 0;
        EXPECT_EQ(game.checksum, checksum);
        // An entry takes its padded image plus a 64-byte header: 64 bytes for the empty game, 20 +
        // 64 = 84 for the one of 17 bytes.
        EXPECT_EQ(game.storedSize, static_cast<std::int32_t>(Padded(content).size() + 64));

        BuildPaths paths;
        ASSERT_TRUE(Build(Path("out.gba"), paths, {game}).ok);
        const Bytes output = ReadBytes(Path("out.gba"));
        // Without a splash, the entries begin right behind the emulator image, which is 16 bytes
        // long in these tests.
        const auto walk = WalkEntries(output, 16, core::kPellicorProfile.entryMagic);
        ASSERT_EQ(walk.error, "");
        ASSERT_EQ(walk.entries.size(), 1u);
        // The marker follows from the checksum of zero and not from how the file was passed in, so
        // the games of 0, 1 and 16 bytes carry it although they were added as games.
        EXPECT_EQ(walk.entries[0].header.biosMarker, checksum == 0 ? 1 : 0);
        EXPECT_EQ(walk.entries[0].header.title, "game" + std::to_string(size));
        EXPECT_EQ(reliability_test::ImageOf(output, walk.entries[0]), Padded(content));
    }
}

TEST_F(FileSizeTest, GamesOfTwoGibibytesAndMoreAreNoEntries) {
    // Checked by their length before a byte is read, so none of these takes time.
    for (const std::int64_t size : {k2GiB, k2GiB + 1, k4GiB, k4GiB + 17, k4GiB * 4 + 20}) {
        SCOPED_TRACE(size);
        MakeSparseFile(Path("huge.ngp"), size);
        EXPECT_FALSE(core::MakeRomEntry(folder_, "huge.ngp", memory_));
    }
}

TEST_F(FileSizeTest, TheLargestGameThatFitsIsAnEntry) {
    // The limit itself is still allowed. The 64 header bytes come on top of it in storedSize, so
    // this also shows that the sum does not wrap.
    MakeSparseFile(Path("largest.ngp"), core::kMaxImageLength);
    const auto entry = core::MakeRomEntry(folder_, "largest.ngp", memory_);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->storedSize, core::kMaxImageLength + 64);
}

TEST_F(FileSizeTest, BiosImagesOfEverySize) {
    const core::RomEntry game = AddGame("game.ngp", Pattern(40, 1));
    for (const std::size_t size : {0, 1, 16, 17}) {
        SCOPED_TRACE(size);
        WriteFile(Path("bios1.bin"), Pattern(size, 2));
        // The two slots get different patterns, so that swapped images would show in the
        // comparison below.
        WriteFile(Path("bios2.bin"), Pattern(size, 3));
        BuildPaths paths{"", Path("bios1.bin"), Path("bios2.bin")};
        const auto run = Build(Path("out.gba"), paths, {game});
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.messages, std::vector<std::string>{"Done!"});
        const Bytes output = ReadBytes(Path("out.gba"));
        const auto walk = WalkEntries(output, 16, core::kPellicorProfile.entryMagic);
        ASSERT_EQ(walk.error, "");
        // Both BIOS images come before the game, and a BIOS file of 0 bytes still takes an entry,
        // with an image length of 0.
        ASSERT_EQ(walk.entries.size(), 3u);
        for (int slot = 0; slot < 2; ++slot) {
            const core::EntryHeader& header = walk.entries[slot].header;
            // Only the size of this pattern is used, so its seed does not matter; 17 bytes must be
            // recorded as 20.
            EXPECT_EQ(header.imageLength, Padded(Pattern(size, 0)).size());
            EXPECT_EQ(header.biosMarker, 1);
            // The flag alone tells the two BIOS headers apart, as marker, title and length are the
            // same for both.
            EXPECT_EQ(header.flags, slot == 0 ? 0 : core::FLAG_GAMEGEAR);
            EXPECT_EQ(header.title, "");
            // Seed 2 + slot repeats what was written above: 2 for bios1.bin and 3 for bios2.bin.
            EXPECT_EQ(reliability_test::ImageOf(output, walk.entries[slot]),
                      Padded(Pattern(size, static_cast<std::uint8_t>(2 + slot))));
        }
    }
    for (const std::int64_t size : {k2GiB, k4GiB, k4GiB + 4}) {
        SCOPED_TRACE(size);
        MakeSparseFile(Path("bios1.bin"), size);
        MakeSparseFile(Path("bios2.bin"), size);
        BuildPaths paths{"", Path("bios1.bin"), Path("bios2.bin")};
        const auto run = Build(Path("out.gba"), paths, {game}, false, true);
        ASSERT_TRUE(run.ok);
        // A BIOS that cannot be used does not fail the build. Each one gives its own message, in
        // slot order, before the closing one.
        EXPECT_EQ(run.messages, (std::vector<std::string>{"Can't open SMS BIOS.",
                                                          "Can't open GG BIOS.", "Done!"}));
        // Build changes the paths it is given: a BIOS that could not be opened is cleared in the
        // caller's copy. That is why paths is made anew in each round.
        EXPECT_EQ(paths.bios1, "");
        EXPECT_EQ(paths.bios2, "");
        // No BIOS is left, so no empty slot either.
        EXPECT_EQ(ReadBytes(Path("out.gba")).size(), 16u + game.storedSize);
    }
}

TEST_F(FileSizeTest, SplashOfAnyOtherSizeIsSkipped) {
    const core::RomEntry game = AddGame("game.ngp", Pattern(40, 1));
    // 76796 is already a multiple of four and stays one step short of a screen, while 76801 is
    // padded to 76804. The last size would be exactly 76800 if it were cut to 32 bits.
    const std::int64_t sizes[] = {0, 1, 16, 17, 76796, 76801, k2GiB, k4GiB + 76800};
    for (const std::int64_t size : sizes) {
        SCOPED_TRACE(size);
        // Small files get real content; those of 2 GiB and more are made sparse, since writing
        // them out would take time and room.
        if (size < 100000) {
            WriteFile(Path("splash.bin"), Pattern(static_cast<std::size_t>(size), 4));
        } else {
            MakeSparseFile(Path("splash.bin"), size);
        }
        BuildPaths paths{Path("splash.bin"), "", ""};
        const auto run = Build(Path("out.gba"), paths, {game});
        ASSERT_TRUE(run.ok);
        EXPECT_EQ(run.messages,
                  (std::vector<std::string>{"Skipping splash screen.\n(wrong format)", "Done!"}));
        // A splash of the wrong size is left out of the output but its path is kept, unlike that
        // of a BIOS that does not open.
        EXPECT_EQ(paths.splash, Path("splash.bin"));
        EXPECT_EQ(ReadBytes(Path("out.gba")).size(), 16u + game.storedSize);
    }
    // Every size that rounds up to a whole screen is one.
    for (const std::size_t size : {76797, 76800}) {
        WriteFile(Path("splash.bin"), Pattern(size, 4));
        BuildPaths paths{Path("splash.bin"), "", ""};
        ASSERT_TRUE(Build(Path("out.gba"), paths, {game}).ok);
        const Bytes output = ReadBytes(Path("out.gba"));
        EXPECT_EQ(output.size(), 16u + 76800 + game.storedSize);
        // The screen lies between the emulator image and the first entry. For 76797 bytes the
        // comparison includes the three zeros added at its end.
        EXPECT_EQ(Bytes(output.begin() + 16, output.begin() + 16 + 76800),
                  Padded(Pattern(size, 4)));
    }
}

}  // namespace

namespace {

// Two games of 1.1 GB make a compilation beyond 2 GiB. Earlier summaries read it back and said
// "0 entries"; the build itself counts it. The writes are taken and dropped, so that the test
// reads one sparse file twice (the second time from memory) but writes nothing.
TEST_F(FileSizeTest, ACompilationBeyondTwoGibibytesIsCountedAsWritten) {
    // Each game alone is below 2^31 = 2147483648, but two are beyond it. The size is a multiple of
    // four, so no padding enters the sums below.
    constexpr std::int64_t kGame = 1100000000;
    MakeSparseFile(Path("big.ngp"), kGame);
    std::error_code reason;
    const auto entry = core::MeasureRomEntry(folder_, "big.ngp", reason);
    ASSERT_TRUE(entry) << reason.message();
    const std::vector<core::RomEntry> games = {*entry, *entry};
    core::BuildOptions options;
    options.strict = true;
    // Stands in for the real write and reports the full size each time, so the build goes on as if
    // every byte had been stored.
    options.write = [](const core::RawWrite&, const void*, std::size_t size, std::int64_t) {
        return static_cast<std::ptrdiff_t>(size);
    };
    // These point into games, which must stay alive and unchanged in size until the build returns.
    std::vector<const core::RomEntry*> entries = {&games[0], &games[1]};
    std::string splash, bios1, bios2;
    const core::BuildResult result =
        core::BuildCompilation(core::kPellicorProfile, Path("out.gba"), splash, bios1, bios2,
                               entries, false, false, core::SettingsFile(""), {}, options);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.entries, 2u);
    // The two entries come to 2 * (64 + 1100000000) = 2200000128 bytes, which a signed 32-bit
    // total could not hold. The output cannot be measured instead, as nothing was written to it.
    EXPECT_EQ(result.bytes, static_cast<std::int64_t>(emulator_.size()) + 2 * (64 + kGame));
    ASSERT_EQ(result.games.size(), 2u);
    EXPECT_EQ(result.games[1].imageLength, kGame);
}

}  // namespace
