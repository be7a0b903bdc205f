// Reading compilations back from bytes: kinds, the leading block, and bytes that are no such file.
#include "cli/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/rom_entry.h"
#include "tests/cli/cli_fixture.h"

namespace cli {
namespace {

using cli_test::Bytes;
using cli_test::Concat;
using cli_test::Pattern;

constexpr std::array<std::uint8_t, 4> kMagic = core::kPellicorProfile.entryMagic;

Bytes Entry(std::uint32_t flags, std::int32_t followValue, std::uint8_t biosMarker,
            std::string title, const Bytes& image,
            const std::array<std::uint8_t, 4>& magic = kMagic) {
    core::EntryHeader header;
    header.magic = magic;
    header.imageLength = static_cast<std::uint32_t>(image.size());
    header.flags = static_cast<std::uint16_t>(flags);
    header.followValue = followValue;
    header.biosMarker = biosMarker;
    header.title = std::move(title);
    const auto encoded = core::EncodeEntryHeader(header);
    return Concat({Bytes(encoded.begin(), encoded.end()), image});
}

Bytes EmptySlot() {
    return Entry(0, 0, 0, std::string(core::kEmptySlotTitle),
                 Bytes(static_cast<std::size_t>(core::kEmptySlotSize), 0xFF));
}

// Blocks must follow each other without a gap and end where the bytes end.
void ExpectTiling(const Listing& listing, std::size_t size) {
    std::int64_t at = 0;
    for (const Block& block : listing.blocks) {
        EXPECT_EQ(block.offset, at);
        EXPECT_GT(block.length, 0);
        at += block.length;
    }
    EXPECT_EQ(at, static_cast<std::int64_t>(size));
}

struct Sample {
    Bytes emulator = Pattern(1004, 1);
    Bytes splash = Pattern(static_cast<std::size_t>(core::kSplashSize), 2);
    Bytes bios = Entry(core::FLAG_GAMEGEAR, 0, 1, "", Pattern(8, 3));
    Bytes game = Entry(core::FLAG_PAL | core::FLAG_SMS2, -1, 0, "Game", Pattern(12, 4));
    Bytes all = Concat({emulator, splash, bios, game, EmptySlot()});
};

TEST(ListingTest, KindsOffsetsAndHeaders) {
    const Sample sample;
    const Listing listing =
        ListCompilation(sample.all, kMagic, static_cast<std::int64_t>(sample.emulator.size()));
    ASSERT_TRUE(listing.ok()) << listing.error;
    ExpectTiling(listing, sample.all.size());
    std::vector<BlockKind> kinds;
    for (const Block& block : listing.blocks) {
        kinds.push_back(block.kind);
    }
    EXPECT_EQ(kinds, (std::vector{BlockKind::EmulatorImage, BlockKind::Splash, BlockKind::Bios,
                                  BlockKind::Game, BlockKind::EmptySlot}));
    EXPECT_EQ(listing.blocks[1].offset, 1004);
    EXPECT_EQ(listing.blocks[2].length, 64 + 8);
    EXPECT_EQ(listing.blocks[2].header.flags, core::FLAG_GAMEGEAR);
    const core::EntryHeader& game = listing.blocks[3].header;
    EXPECT_EQ(game.flags, core::FLAG_PAL | core::FLAG_SMS2);
    EXPECT_EQ(game.followValue, -1);
    EXPECT_EQ(game.title, "Game");
    EXPECT_EQ(CountEntries(listing), 3u);
}

TEST(ListingTest, LeadingBlockIsSplitOnlyWhenTheEmulatorImageFits) {
    const Sample sample;
    const std::int64_t leading =
        static_cast<std::int64_t>(sample.emulator.size()) + core::kSplashSize;
    const struct {
        std::optional<std::int64_t> emulatorLength;
        std::vector<std::pair<BlockKind, std::int64_t>> expected;
    } cases[] = {
        {1004, {{BlockKind::EmulatorImage, 1004}, {BlockKind::Splash, core::kSplashSize}}},
        {leading, {{BlockKind::EmulatorImage, leading}}},  // a larger image, no splash
        {std::nullopt, {{BlockKind::LeadingBlock, leading}}},
        {2000, {{BlockKind::LeadingBlock, leading}}},
    };
    for (const auto& c : cases) {
        const Listing listing = ListCompilation(sample.all, kMagic, c.emulatorLength);
        ASSERT_TRUE(listing.ok()) << listing.error;
        ASSERT_GT(listing.blocks.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(listing.blocks[i].kind, c.expected[i].first) << i;
            EXPECT_EQ(listing.blocks[i].length, c.expected[i].second) << i;
        }
        EXPECT_EQ(listing.blocks[c.expected.size()].kind, BlockKind::Bios);
    }
}

TEST(ListingTest, EntriesFromTheFirstByteAndNoLeadingBlock) {
    const Bytes bytes = Concat({Entry(0, 0, 0, "A", Pattern(4, 5)), EmptySlot()});
    const Listing listing = ListCompilation(bytes, kMagic, std::nullopt);
    ASSERT_TRUE(listing.ok()) << listing.error;
    ASSERT_EQ(listing.blocks.size(), 2u);
    EXPECT_EQ(listing.blocks[0].kind, BlockKind::Game);
    EXPECT_EQ(listing.blocks[1].kind, BlockKind::EmptySlot);
}

TEST(ListingTest, MagicInsideTheEmulatorImageIsPassedOver) {
    Bytes emulator = Pattern(64, 6);
    std::copy(kMagic.begin(), kMagic.end(), emulator.begin() + 8);   // a false start
    std::copy(kMagic.begin(), kMagic.end(), emulator.begin() + 21);  // not 4-aligned
    const Bytes bytes = Concat({emulator, Entry(0, 0, 0, "G", Pattern(16, 7))});
    const Listing listing = ListCompilation(bytes, kMagic, std::nullopt);
    ASSERT_TRUE(listing.ok()) << listing.error;
    ASSERT_EQ(listing.blocks.size(), 2u);
    EXPECT_EQ(listing.blocks[0].length, 64);
    EXPECT_EQ(listing.blocks[1].header.title, "G");
}

TEST(ListingTest, KindOfAnEntry) {
    const struct {
        std::uint8_t biosMarker;
        std::string title;
        std::size_t imageLength;
        BlockKind kind;
    } cases[] = {
        {1, "", 8, BlockKind::Bios},
        {0, "", 8, BlockKind::Game},
        {1, "Tiny", 8, BlockKind::Game},
        {0, "-- Empty --", 16384, BlockKind::EmptySlot},
        {0, "-- Empty --", 8, BlockKind::Game},
        {1, "-- Empty --", 16384, BlockKind::Game},
    };
    for (const auto& c : cases) {
        const Bytes bytes =
            Concat({Pattern(4, 8), Entry(0, 0, c.biosMarker, c.title, Bytes(c.imageLength, 0xFF))});
        const Listing listing = ListCompilation(bytes, kMagic, std::nullopt);
        ASSERT_TRUE(listing.ok()) << listing.error;
        ASSERT_EQ(listing.blocks.size(), 2u);
        EXPECT_EQ(listing.blocks[1].kind, c.kind) << c.title << " " << int{c.biosMarker};
    }
}

TEST(ListingTest, RefusesWhatIsNotAWholeCompilation) {
    const Sample sample;
    Bytes unaligned = Concat({Pattern(8, 9), Entry(0, 0, 0, "G", Pattern(6, 10))});
    unaligned.resize(unaligned.size() - 2);  // imageLength 6 is no block length
    Bytes reserved = Concat({Pattern(8, 9), Entry(0, 0, 0, "G", Pattern(8, 10))});
    reserved[8 + 20] = 1;
    const struct {
        const char* what;
        Bytes bytes;
        std::string_view error;
    } cases[] = {
        {"empty", {}, "holds no entry"},
        {"random", Pattern(4096, 11), "holds no entry"},
        {"other profile's magic",
         Concat({Pattern(8, 9),
                 Entry(0, 0, 0, "G", Pattern(8, 10), core::kQuenmarkProfile.entryMagic)}),
         "holds no entry"},
        {"one byte more", Concat({sample.all, Bytes{0}}), "no chain of entries"},
        {"four bytes more", Concat({sample.all, Bytes(4, 0)}), "no chain of entries"},
        {"image not a multiple of 4", unaligned, "no chain of entries"},
        {"reserved byte set", reserved, "no chain of entries"},
    };
    for (const auto& c : cases) {
        const Listing listing = ListCompilation(c.bytes, kMagic, std::nullopt);
        EXPECT_FALSE(listing.ok()) << c.what;
        EXPECT_TRUE(listing.blocks.empty()) << c.what;
        EXPECT_NE(listing.error.find(c.error), std::string::npos)
            << c.what << ": " << listing.error;
    }
}

TEST(ListingTest, EveryCutOfACompilationIsRefusedUnlessItEndsAtAnEntry) {
    const Bytes first = Entry(0, 3, 0, "One", Pattern(40, 12));
    const Bytes second = Entry(core::FLAG_FOLLOWMEM, 0, 0, "Two", Pattern(100, 13));
    const Bytes emulator = Pattern(16, 14);
    const Bytes whole = Concat({emulator, first, second});
    const std::size_t endOfFirst = emulator.size() + first.size();
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const Listing listing = ListCompilation(std::span(whole).first(size), kMagic, std::nullopt);
        const bool endsAtEntry = size == endOfFirst || size == whole.size();
        EXPECT_EQ(listing.ok(), endsAtEntry) << size;
        if (listing.ok()) {
            ExpectTiling(listing, size);
        }
    }
}

TEST(ListingTest, GivesUpAfterABoundedNumberOfCandidates) {
    // Each false start holds the magic but a nonzero reserved byte, so it starts no chain.
    const auto withFalseStarts = [](int count) {
        Bytes bytes;
        for (int i = 0; i < count; ++i) {
            Bytes fake = Pattern(8, 15);
            std::copy(kMagic.begin(), kMagic.end(), fake.begin());
            bytes = Concat({bytes, fake});
        }
        return Concat({bytes, Entry(0, 0, 0, "Real", Pattern(8, 16))});
    };
    const Listing justInTime = ListCompilation(withFalseStarts(kMaxCandidates - 1), kMagic, {});
    ASSERT_TRUE(justInTime.ok()) << justInTime.error;
    EXPECT_EQ(justInTime.blocks.back().header.title, "Real");

    const Listing tooLate = ListCompilation(withFalseStarts(kMaxCandidates), kMagic, {});
    EXPECT_FALSE(tooLate.ok());
    EXPECT_NE(tooLate.error.find("none of the first"), std::string::npos) << tooLate.error;
}

TEST(ListingTest, ArbitraryBytesGiveAListingThatTilesOrAnError) {
    std::mt19937 random(20240601);
    for (int round = 0; round < 300; ++round) {
        Bytes bytes(random() % 2048);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        // Sprinkle magic and small, plausible headers so that chains get tried.
        for (std::size_t at = 0; at + 64 <= bytes.size(); at += 4) {
            if (random() % 8 == 0) {
                const Bytes header =
                    Entry(random() & 0x3F, 0, random() & 1, "t", Bytes((random() % 6) * 4, 0));
                std::copy_n(header.begin(), 64, bytes.begin() + static_cast<std::ptrdiff_t>(at));
                std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4, random() % 2, 0);
            }
        }
        const Listing listing = ListCompilation(bytes, kMagic, std::nullopt);
        if (listing.ok()) {
            ExpectTiling(listing, bytes.size());
        } else {
            EXPECT_FALSE(listing.error.empty());
        }
    }
}

TEST(ListingTest, OneLinePerBlock) {
    core::EntryHeader game;
    game.flags = core::FLAG_PAL | core::FLAG_GAMEGEAR | core::FLAG_SMS2 | core::FLAG_SPEEDHACK |
                 core::FLAG_FOLLOWMEM | 0x0102;
    game.followValue = 9999;
    game.title = "Say \"hi\"\\\x01";
    core::EntryHeader bios;
    bios.biosMarker = 1;
    const struct {
        Block block;
        std::string_view line;
    } cases[] = {
        {{0, 1004, BlockKind::EmulatorImage, {}}, "0x00000000  emulator image      1004"},
        {{0x3EC, 76800, BlockKind::Splash, {}}, "0x000003ec  splash             76800"},
        {{0x12FEC, 72, BlockKind::Bios, bios},
         "0x00012fec  BIOS                  72  flags=-                     follow=0      bios=1  "
         "title=\"\""},
        {{0x13034, 1088, BlockKind::Game, game},
         "0x00013034  game                1088  flags=pal,gamegear,sms2,speedhack,followmem,0x0102"
         "  follow=9999   bios=0  title=\"Say \\\"hi\\\"\\\\\\x01\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBlock(c.block), c.line);
    }
}

TEST(ListingTest, TitleBytesThatAreNoPrintableCharacterAreEscaped) {
    const struct {
        const char* what;
        std::string title;
        std::string_view shown;  // between the quotes
    } cases[] = {
        {"plain", "Game (J)", "Game (J)"},
        {"C0 control, ESC", "a\x1B[2Jb", "a\\x1B[2Jb"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"C1 control U+009B, a terminal's command start",
         "\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},
        {"first and last C1 controls", "\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
        {"U+00A0, just past C1", "\xC2\xA0", "\xC2\xA0"},
        {"two-byte letter", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"three-byte character",
         "\xE2\x82\xAC"
         "5",
         "\xE2\x82\xAC"
         "5"},
        {"four-byte character", "\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"},
        {"stray continuation byte", "a\x9B", "a\\x9B"},
        {"Latin-1 letter", "Caf\xE9", "Caf\\xE9"},
        {"cut short at the end", "ab\xE2\x82", "ab\\xE2\\x82"},
        {"cut short before a letter",
         "\xE2\x82"
         "A",
         "\\xE2\\x82A"},
        {"a lead byte, then a whole character", "\xC3\xC3\xA9", "\\xC3\xC3\xA9"},
        {"overlong two-byte form", "\xC0\xAF", "\\xC0\\xAF"},
        {"overlong three-byte form of U+009B", "\xE0\x82\x9B", "\\xE0\\x82\\x9B"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"bytes never in UTF-8", "\xF5\xFF", "\\xF5\\xFF"},
        {"quote and backslash", "\"\\", "\\\"\\\\"},
    };
    for (const auto& c : cases) {
        core::EntryHeader header;
        header.title = c.title;
        const std::string line = FormatBlock({0, 64, BlockKind::Game, header});
        const std::string_view tail = std::string_view(line).substr(line.find("title=") + 6);
        EXPECT_EQ(tail, "\"" + std::string(c.shown) + "\"") << c.what;
    }
}

class ListingFileTest : public cli_test::TempDirTest {};

TEST_F(ListingFileTest, OnlyRegularFilesAreRead) {
    const Sample sample;
    cli_test::WriteFile(Path("c.gba"), sample.all);
    cli_test::WriteFile(Path("empty.gba"), Bytes{});
    EXPECT_TRUE(ListCompilationFile(Path("c.gba"), kMagic, std::nullopt).ok());
    EXPECT_NE(ListCompilationFile(Path("empty.gba"), kMagic, {}).error.find("holds no entry"),
              std::string::npos);
    EXPECT_NE(ListCompilationFile(dir(), kMagic, {}).error.find("not a regular file"),
              std::string::npos);
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/zero";
#endif
    EXPECT_NE(ListCompilationFile(device, kMagic, {}).error.find("not a regular file"),
              std::string::npos);
    EXPECT_EQ(ListCompilationFile(Path("none.gba"), kMagic, {}).error,
              "Can't open " + Path("none.gba"));
}

}  // namespace
}  // namespace cli
