// CRC-32, the record a build keeps of what it wrote, and reading the output back against it:
// a byte changed on its way to the disk is found where it is.
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/builder.h"
#include "core/crc32.h"
#include "core/verify_output.h"
#include "fixture.h"
#include "tests/support/write_faults.h"

namespace {

using core_test::Bytes;
using core_test::Pattern;
using core_test::ReadBytes;
using core_test::WriteFile;

// Views the text as bytes without copying it; the length is the text's own, so no ending NUL
// enters the sum.
std::uint32_t CrcOf(std::string_view text) {
    return core::Crc32({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Crc32Test, KnownValuesInPiecesAndCombined) {
    EXPECT_EQ(CrcOf(""), 0u);
    EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
    EXPECT_EQ(CrcOf("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    const std::string_view text = "123456789";
    // The text is cut into "1234" and "56789", so that the sum of the first four bytes can be
    // carried on in two ways.
    const std::uint32_t first = CrcOf(text.substr(0, 4));
    // Passing the earlier CRC as the start continues the sum, which must come out as if all nine
    // bytes had been given at once.
    EXPECT_EQ(core::Crc32({reinterpret_cast<const std::uint8_t*>(text.data()) + 4, 5}, first),
              0xCBF43926u);
    // Here each piece is summed on its own, and joining them takes the length of the second piece,
    // 5.
    EXPECT_EQ(core::Crc32Combine(first, CrcOf(text.substr(4)), 5), 0xCBF43926u);
    // Joining an empty piece, with CRC 0 and length 0, must leave the first CRC as it was.
    EXPECT_EQ(core::Crc32Combine(CrcOf(text), 0, 0), 0xCBF43926u);
}

// Each test gets a fresh set of inputs whose sizes fix the layout of out.gba, and the expected
// offsets below follow from it. Changing a size here moves the second header, the chunk count and
// the last byte.
class VerifyOutputTest : public core_test::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Must be set before the games are made, since Game hands this folder to each entry.
        folder_ = std::make_shared<const std::string>(dir());
        // The sizes here are not multiples of 4, so padding is written too: 1001 bytes take 1004,
        // 76799 take 76800 and 3001 take 3004.
        WriteFile(Path("pellicor.gba"), Pattern(1001, 1));
        WriteFile(Path("splash.bin"), Pattern(76799, 2));
        WriteFile(Path("bios.bin"), Pattern(3001, 3));
        // The second game's header starts 32 bytes before the first MiB ends and is mended
        // after its image is written, across the boundary of two chunks.
        const std::int64_t firstGame = 1048544 - 1004 - 76800 - (64 + 3004) - 64;
        // The sum gives 967608; one byte less is written to the file, and its padding brings the
        // next header to exactly 1048544.
        games_ = {Game("one.ngp", Pattern(static_cast<std::size_t>(firstGame - 1), 4)),
                  Game("two.ngp", Pattern(1500001, 5)), Game("three.ngp", Pattern(17, 6))};
    }

    core::RomEntry Game(const std::string& name, const Bytes& content) {
        WriteFile(Path(name), content);
        std::error_code reason;
        return core::MeasureRomEntry(folder_, name, reason).value();
    }

    // Writes out.gba anew from the same inputs; without a fault the bytes reach the disk as they
    // were meant.
    core::BuildResult Build(core::WriteFault fault = {}) {
        // The pointers lead into games_, which must not grow or shrink while they are in use.
        std::vector<const core::RomEntry*> entries;
        for (const core::RomEntry& game : games_) {
            entries.push_back(&game);
        }
        std::string splash = Path("splash.bin");
        std::string bios1 = Path("bios.bin");
        std::string bios2;
        core::BuildOptions options;
        options.write = std::move(fault);
        options.strict = true;
        options.checksumWhileWriting = true;
        options.record = true;
        return core::BuildCompilation(core::kPellicorProfile, Path("out.gba"), splash, bios1, bios2,
                                      entries, false, true, core::SettingsFile(""), {}, options);
    }

    std::shared_ptr<const std::string> folder_;
    std::vector<core::RomEntry> games_;
};

TEST_F(VerifyOutputTest, TheRecordHoldsTheCrcOfEachChunkAndRemakesEveryByte) {
    const core::BuildResult result = Build();
    ASSERT_TRUE(result);
    const Bytes file = ReadBytes(Path("out.gba"));
    const core::WriteRecord& record = result.record;
    ASSERT_EQ(record.length, static_cast<std::int64_t>(file.size()));
    // The output has 2565144 bytes: two full chunks of 1048576 and a last one of 467992.
    ASSERT_EQ(record.chunkCrcs.size(), 3u);
    for (std::size_t i = 0; i < record.chunkCrcs.size(); ++i) {
        const std::size_t start = i << 20;
        // The last chunk stops at the end of the file, not at a full MiB.
        const std::size_t end = std::min(file.size(), start + (std::size_t{1} << 20));
        EXPECT_EQ(record.chunkCrcs[i], core::Crc32({file.data() + start, end - start})) << i;
    }
    EXPECT_EQ(core::WholeCrc(record), core::Crc32(file));

    Bytes remade(file.size());
    // From offset 0 over the whole length, so that headers, padding and the mended fields are
    // compared as well as the images.
    ASSERT_TRUE(core::RemakeWritten(record, 0, remade));
    EXPECT_EQ(remade, file);

    const core::VerifyResult verified = core::VerifyOutput(Path("out.gba"), record);
    EXPECT_TRUE(verified.ok());
    EXPECT_EQ(verified.readCrc, verified.writtenCrc);
    EXPECT_EQ(verified.lengthOnDisk, record.length);
}

TEST_F(VerifyOutputTest, AByteChangedOnItsWayIsFoundWhereItIs) {
    // The same offset that SetUp aims at. Adding 4 stays in the first chunk, while adding 40 gives
    // 1048584, 8 bytes into the second.
    const std::int64_t kSecondHeader = 1048544;
    for (const std::int64_t target : {std::int64_t{0}, std::int64_t{1003},
                                      kSecondHeader + 4,  // its image length, mended later
                                      kSecondHeader + 40, std::int64_t{1500000},
                                      std::int64_t{2565143}}) {  // the last byte, in the empty slot
        SCOPED_TRACE(target);
        const core::BuildResult result = Build(test_support::ChangeByteOnItsWay(target));
        // The build still succeeds with the byte changed; only reading the file back shows it.
        ASSERT_TRUE(result);
        const Bytes file = ReadBytes(Path("out.gba"));
        ASSERT_LT(target, static_cast<std::int64_t>(file.size()));
        const core::VerifyResult verified = core::VerifyOutput(Path("out.gba"), result.record);
        EXPECT_EQ(verified.outcome, core::VerifyResult::Outcome::Differs);
        EXPECT_EQ(verified.firstDifference, target);
        EXPECT_TRUE(verified.exact);
        EXPECT_EQ(verified.readCrc, core::Crc32(file));
        Bytes meant = file;
        // Flipping all bits of the damaged byte again gives back the one that was meant, so this
        // is the CRC the record must hold.
        meant[static_cast<std::size_t>(target)] ^= 0xFF;
        EXPECT_EQ(verified.writtenCrc, core::Crc32(meant));
    }
}

TEST_F(VerifyOutputTest, AFileLongerOrShorterThanWrittenDiffersWhereItEnds) {
    const core::BuildResult result = Build();
    ASSERT_TRUE(result);
    const std::int64_t length = result.record.length;
    { std::ofstream(Path("out.gba"), std::ios::binary | std::ios::app) << 'x'; }
    // All written bytes still match, so the first difference is the offset of the extra one, just
    // past the recorded length.
    EXPECT_EQ(core::VerifyOutput(Path("out.gba"), result.record).firstDifference, length);
    // Drops the added byte and the last five written ones, which leaves the cut inside the last
    // chunk.
    std::filesystem::resize_file(Path("out.gba"), static_cast<std::uintmax_t>(length - 5));
    EXPECT_EQ(core::VerifyOutput(Path("out.gba"), result.record).firstDifference, length - 5);
    // Cut short by more than a chunk: the chunks past the end are read as nothing.
    std::filesystem::resize_file(Path("out.gba"), 100);
    EXPECT_EQ(core::VerifyOutput(Path("out.gba"), result.record).firstDifference, 100);
}

TEST_F(VerifyOutputTest, AnInputChangedSinceGivesTheStretchThatDiffers) {
    const std::int64_t target = 1500000;
    const core::BuildResult result = Build(test_support::ChangeByteOnItsWay(target));
    ASSERT_TRUE(result);
    // The length stays the same but the content differs, so the bytes of this game can no longer
    // be remade as they were written.
    WriteFile(Path("two.ngp"), Pattern(1500001, 9));
    const core::VerifyResult verified = core::VerifyOutput(Path("out.gba"), result.record);
    EXPECT_EQ(verified.outcome, core::VerifyResult::Outcome::Differs);
    EXPECT_FALSE(verified.exact);
    // The recorded CRC still shows which chunk is wrong, but not which byte. Offset 1500000 lies
    // in chunk 1, so the answer is that chunk's start, 1048576, and exact is false.
    EXPECT_EQ(verified.firstDifference, std::int64_t{1} << 20);
}

TEST_F(VerifyOutputTest, AMissingFileCannotBeRead) {
    const core::BuildResult result = Build();
    ASSERT_TRUE(result);
    std::filesystem::remove(Path("out.gba"));
    const core::VerifyResult verified = core::VerifyOutput(Path("out.gba"), result.record);
    // A file that cannot be opened is told apart from one that differs, and the reason carries the
    // system's error.
    EXPECT_EQ(verified.outcome, core::VerifyResult::Outcome::CannotRead);
    EXPECT_TRUE(verified.reason);
}

}  // namespace
