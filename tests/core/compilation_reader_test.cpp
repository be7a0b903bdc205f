// Reading compilations back: kinds, the leading block, crafted files that once misled the reader,
// bytes that are no such file, and how little of a file the reader reads.
#include "core/compilation_reader.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/build_profile.h"
#include "core/format.h"
#include "fixture.h"

namespace {

using core::BlockKind;
using core::ReadProblem;
using core_test::Bytes;
using core_test::Concat;
using core_test::Pattern;

constexpr std::array<std::uint8_t, 4> kMagic = core::kPellicorProfile.entryMagic;

core::EntryHeader Header(std::uint32_t flags, std::int32_t followValue, std::uint8_t biosMarker,
                         std::string title, std::size_t imageLength,
                         const std::array<std::uint8_t, 4>& magic = kMagic) {
    core::EntryHeader header;
    header.magic = magic;
    header.imageLength = static_cast<std::uint32_t>(imageLength);
    header.flags = static_cast<std::uint16_t>(flags);
    header.followValue = followValue;
    header.biosMarker = biosMarker;
    header.title = std::move(title);
    return header;
}

Bytes HeaderBytes(const core::EntryHeader& header) {
    const auto encoded = core::EncodeEntryHeader(header);
    return Bytes(encoded.begin(), encoded.end());
}

Bytes Entry(std::uint32_t flags, std::int32_t followValue, std::uint8_t biosMarker,
            std::string title, const Bytes& image,
            const std::array<std::uint8_t, 4>& magic = kMagic) {
    return Concat(
        {HeaderBytes(Header(flags, followValue, biosMarker, std::move(title), image.size(), magic)),
         image});
}

Bytes EmptySlot() {
    return Entry(0, 0, 0, std::string(core::kEmptySlotTitle),
                 Bytes(static_cast<std::size_t>(core::kEmptySlotSize), 0xFF));
}

struct Listed {
    core::ReadResult result;
    std::vector<core::Block> blocks;

    bool ok() const { return result.ok(); }
    std::vector<BlockKind> kinds() const {
        std::vector<BlockKind> kinds;
        for (const core::Block& block : blocks) {
            kinds.push_back(block.kind);
        }
        return kinds;
    }
};

Listed List(std::span<const std::uint8_t> bytes, std::optional<std::int64_t> emulatorLength = {},
            const core::ReadLimits& limits = {},
            const std::array<std::uint8_t, 4>& magic = kMagic) {
    Listed listed;
    listed.result = core::ReadCompilation(
        core::SourceOf(bytes), {magic, emulatorLength},
        [&](const core::Block& block) {
            listed.blocks.push_back(block);
            return true;
        },
        limits);
    return listed;
}

// Blocks must follow each other without a gap and end where the bytes end.
void ExpectTiling(const Listed& listed, std::int64_t size) {
    std::int64_t at = 0;
    for (const core::Block& block : listed.blocks) {
        EXPECT_EQ(block.offset, at);
        EXPECT_GT(block.length, 0);
        at += block.length;
    }
    EXPECT_EQ(at, size);
}

struct Sample {
    Bytes emulator = Pattern(1004, 1);
    Bytes splash = Pattern(static_cast<std::size_t>(core::kSplashSize), 2);
    Bytes bios = Entry(core::FLAG_GAMEGEAR, 0, 1, "", Pattern(8, 3));
    Bytes game = Entry(core::FLAG_PAL | core::FLAG_SMS2, -1, 0, "Game", Pattern(12, 4));
    Bytes all = Concat({emulator, splash, bios, game, EmptySlot()});
};

TEST(CompilationReaderTest, KindsOffsetsAndHeaders) {
    const Sample sample;
    const Listed listed = List(sample.all, static_cast<std::int64_t>(sample.emulator.size()));
    ASSERT_TRUE(listed.ok());
    ExpectTiling(listed, static_cast<std::int64_t>(sample.all.size()));
    EXPECT_EQ(listed.kinds(),
              (std::vector{BlockKind::EmulatorImage, BlockKind::Splash, BlockKind::Bios,
                           BlockKind::Game, BlockKind::EmptySlot}));
    EXPECT_EQ(listed.blocks[1].offset, 1004);
    EXPECT_EQ(listed.blocks[2].length, 64 + 8);
    EXPECT_EQ(listed.blocks[2].header.flags, core::FLAG_GAMEGEAR);
    const core::EntryHeader& game = listed.blocks[3].header;
    EXPECT_EQ(game.flags, core::FLAG_PAL | core::FLAG_SMS2);
    EXPECT_EQ(game.followValue, -1);
    EXPECT_EQ(game.title, "Game");
    EXPECT_EQ(listed.result.entries, 3u);
    EXPECT_EQ(listed.result.firstEntry, 1004 + core::kSplashSize);
    EXPECT_EQ(listed.result.length, static_cast<std::int64_t>(sample.all.size()));
}

TEST(CompilationReaderTest, LeadingBlockIsSplitOnlyWhenTheEmulatorImageFits) {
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
    };
    for (const auto& c : cases) {
        const Listed listed = List(sample.all, c.emulatorLength);
        ASSERT_TRUE(listed.ok());
        ASSERT_GT(listed.blocks.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(listed.blocks[i].kind, c.expected[i].first) << i;
            EXPECT_EQ(listed.blocks[i].length, c.expected[i].second) << i;
        }
        EXPECT_EQ(listed.blocks[c.expected.size()].kind, BlockKind::Bios);
    }
}

TEST(CompilationReaderTest, AKnownEmulatorLengthIsWhereTheEntriesStartOrNothingIsListed) {
    // A length that is neither the emulator's nor the emulator's and a splash's: nothing is
    // guessed, not even where a chain would start.
    const Sample sample;
    for (const std::int64_t wrong : {std::int64_t{0}, std::int64_t{2000}, std::int64_t{1000},
                                     static_cast<std::int64_t>(sample.all.size()),
                                     static_cast<std::int64_t>(sample.all.size()) + 4}) {
        const Listed listed = List(sample.all, wrong);
        EXPECT_EQ(listed.result.problem, ReadProblem::NotAtEmulatorEnd) << wrong;
        EXPECT_TRUE(listed.blocks.empty()) << wrong;
    }
    // An emulator image with nothing behind it holds no entry: it is no compilation.
    EXPECT_EQ(List(sample.emulator, 1004).result.problem, ReadProblem::NotAtEmulatorEnd);
}

TEST(CompilationReaderTest, EntriesFromTheFirstByteAndNoLeadingBlock) {
    const Bytes bytes = Concat({Entry(0, 0, 0, "A", Pattern(4, 5)), EmptySlot()});
    for (const auto emulatorLength :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(0)}) {
        const Listed listed = List(bytes, emulatorLength);
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(listed.kinds(), (std::vector{BlockKind::Game, BlockKind::EmptySlot}));
    }
}

TEST(CompilationReaderTest, MagicInsideTheEmulatorImageIsPassedOver) {
    Bytes emulator = Pattern(64, 6);
    std::copy(kMagic.begin(), kMagic.end(), emulator.begin() + 8);   // a false start
    std::copy(kMagic.begin(), kMagic.end(), emulator.begin() + 21);  // not 4-aligned
    const Bytes bytes = Concat({emulator, Entry(0, 0, 0, "G", Pattern(16, 7))});
    const Listed listed = List(bytes);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.blocks.size(), 2u);
    EXPECT_EQ(listed.blocks[0].length, 64);
    EXPECT_EQ(listed.blocks[1].header.title, "G");
}

TEST(CompilationReaderTest, KindOfAnEntry) {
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
        const Listed listed = List(bytes);
        ASSERT_TRUE(listed.ok());
        ASSERT_EQ(listed.blocks.size(), 2u);
        EXPECT_EQ(listed.blocks[1].kind, c.kind) << c.title << " " << int{c.biosMarker};
    }
}

TEST(CompilationReaderTest, RefusesWhatIsNotAWholeCompilation) {
    const Sample sample;
    // The file ends where the image of 6 bytes does: only its length, no block length, is wrong.
    const Bytes unaligned = Concat({Pattern(8, 9), Entry(0, 0, 0, "G", Pattern(6, 10))});
    Bytes reserved = Concat({Pattern(8, 9), Entry(0, 0, 0, "G", Pattern(8, 10))});
    reserved[8 + 20] = 1;
    Bytes unterminated = Concat({Pattern(8, 9), Entry(0, 0, 0, "G", Pattern(8, 10))});
    std::fill_n(unterminated.begin() + 8 + 32, 32, 'T');
    const struct {
        const char* what;
        Bytes bytes;
        ReadProblem problem;
    } cases[] = {
        {"empty", {}, ReadProblem::NoEntry},
        {"shorter than a header", Bytes(kMagic.begin(), kMagic.end()), ReadProblem::NoEntry},
        {"random", Pattern(4096, 11), ReadProblem::NoEntry},
        {"other profile's magic",
         Concat({Pattern(8, 9),
                 Entry(0, 0, 0, "G", Pattern(8, 10), core::kQuenmarkProfile.entryMagic)}),
         ReadProblem::NoEntry},
        {"one byte more", Concat({sample.all, Bytes{0}}), ReadProblem::NoChain},
        {"four bytes more", Concat({sample.all, Bytes(4, 0)}), ReadProblem::NoChain},
        {"image not a multiple of 4", unaligned, ReadProblem::NoChain},
        {"reserved byte set", reserved, ReadProblem::NoChain},
        {"title without its zero", unterminated, ReadProblem::NoChain},
    };
    for (const auto& c : cases) {
        const Listed listed = List(c.bytes);
        EXPECT_EQ(listed.result.problem, c.problem) << c.what;
        EXPECT_TRUE(listed.blocks.empty()) << c.what;
    }
}

TEST(CompilationReaderTest, EveryCutOfACompilationIsRefusedUnlessItEndsAtAnEntry) {
    const Bytes first = Entry(0, 3, 0, "One", Pattern(40, 12));
    const Bytes second = Entry(core::FLAG_FOLLOWMEM, 0, 0, "Two", Pattern(100, 13));
    const Bytes emulator = Pattern(16, 14);
    const Bytes whole = Concat({emulator, first, second});
    const std::size_t endOfFirst = emulator.size() + first.size();
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const Listed listed = List(std::span(whole).first(size));
        const bool endsAtEntry = size == endOfFirst || size == whole.size();
        EXPECT_EQ(listed.ok(), endsAtEntry) << size;
        if (listed.ok()) {
            ExpectTiling(listed, static_cast<std::int64_t>(size));
        }
    }
}

// Bytes that misled the reader of earlier versions, each with what it must find now.
TEST(CompilationReaderTest, CraftedFilesThatOnceMisledTheReader) {
    const Bytes game = Entry(0, 0, 0, "Real", Pattern(40, 16));
    const Bytes other = Entry(core::FLAG_PAL, 0, 0, "Other", Pattern(8, 17));
    // Magic words that start no entry: the reserved byte after the BIOS marker is set.
    Bytes magicWords;
    for (int i = 0; i < 100; ++i) {
        Bytes word = Pattern(8, 15);
        std::copy(kMagic.begin(), kMagic.end(), word.begin());
        magicWords = Concat({magicWords, word});
    }
    // Well-formed headers whose chains break: each claims an image that ends inside another
    // header, where no magic is.
    Bytes falseHeaders;
    for (int i = 0; i < 100; ++i) {
        falseHeaders = Concat({falseHeaders, HeaderBytes(Header(0, 0, 0, "x", 124))});
    }
    // An emulator image that starts with a header covering all of it: a game by its bytes.
    const Bytes lookAlike = Concat({HeaderBytes(Header(0, 0, 0, "Emu", 192)), Pattern(192, 18)});
    // An emulator image that is a header whose image is all the entries behind it.
    const Bytes swallower = HeaderBytes(Header(0, 0, 0, "S", game.size()));

    const struct {
        const char* what;
        Bytes bytes;
        std::optional<std::int64_t> emulatorLength;
        std::vector<BlockKind> kinds;
        std::int64_t firstEntry;
    } cases[] = {
        {"more than 64 aligned magic words in the emulator image",
         Concat({magicWords, game}),
         {},
         {BlockKind::LeadingBlock, BlockKind::Game},
         800},
        {"the same with the emulator image known",
         Concat({magicWords, game}),
         800,
         {BlockKind::EmulatorImage, BlockKind::Game},
         800},
        {"a hundred headers that chain into nothing",
         Concat({falseHeaders, game}),
         {},
         {BlockKind::LeadingBlock, BlockKind::Game},
         6400},
        {"an emulator image that looks like an entry, known",
         Concat({lookAlike, game, other}),
         256,
         {BlockKind::EmulatorImage, BlockKind::Game, BlockKind::Game},
         256},
        {"an emulator image that looks like an entry, not known",
         Concat({lookAlike, game, other}),
         {},
         {BlockKind::Game, BlockKind::Game, BlockKind::Game},
         0},
        {"an emulator image whose header spans the entries, known",
         Concat({swallower, game}),
         64,
         {BlockKind::EmulatorImage, BlockKind::Game},
         64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Listed listed = List(c.bytes, c.emulatorLength);
        ASSERT_TRUE(listed.ok()) << static_cast<int>(listed.result.problem);
        EXPECT_EQ(listed.kinds(), c.kinds);
        EXPECT_EQ(listed.result.firstEntry, c.firstEntry);
        ExpectTiling(listed, static_cast<std::int64_t>(c.bytes.size()));
    }
}

TEST(CompilationReaderTest, TheEarliestChainToTheEndWinsWhenChainsCross) {
    // Two chains reach the end: one from offset 8, one from 4 that skips over the first's
    // headers. The reader follows both side by side and takes the earlier start.
    const Bytes tail = Entry(0, 0, 0, "Tail", Pattern(8, 20));
    const Bytes inner = Entry(0, 0, 0, "Inner", Pattern(4, 21));
    // Outer, at 4, covers four bytes and inner: its next header is tail's, as is inner's.
    const Bytes outerHeader = HeaderBytes(Header(0, 0, 0, "Outer", 4 + inner.size()));
    const Bytes bytes = Concat({Pattern(4, 22), outerHeader, Pattern(4, 23), inner, tail});
    // Read whole, the chains meet at tail; read in small chunks, outer is followed ahead.
    for (const core::ReadLimits limits :
         {core::ReadLimits{}, core::ReadLimits{.scanChunk = 64, .headerChunk = 64}}) {
        const Listed listed = List(bytes, {}, limits);
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(listed.result.firstEntry, 4);
        ASSERT_EQ(listed.blocks.size(), 3u);
        EXPECT_EQ(listed.blocks[1].header.title, "Outer");
        EXPECT_EQ(listed.blocks[2].header.title, "Tail");
    }
}

// The reader's answer by its definition, the slow way: the first 4-aligned offset from which
// headers that DecodeEntryHeader takes, with images a multiple of 4 long, chain to the end.
std::optional<std::int64_t> FirstEntryByDefinition(const Bytes& bytes) {
    const auto entryAt = [&](std::size_t at) -> std::optional<std::size_t> {
        if (bytes.size() - at < 64 ||
            !std::equal(kMagic.begin(), kMagic.end(), bytes.begin() + at)) {
            return std::nullopt;
        }
        const auto header = core::DecodeEntryHeader(std::span(bytes).subspan(at).first<64>());
        if (!header || header->imageLength % 4 != 0 ||
            header->imageLength > bytes.size() - at - 64) {
            return std::nullopt;
        }
        return at + 64 + header->imageLength;
    };
    for (std::size_t start = 0; start < bytes.size(); start += 4) {
        std::size_t at = start;
        while (at < bytes.size()) {
            const auto next = entryAt(at);
            if (!next) {
                break;
            }
            at = *next;
        }
        if (at == bytes.size()) {
            return static_cast<std::int64_t>(start);
        }
    }
    return std::nullopt;
}

TEST(CompilationReaderTest, ArbitraryBytesGiveAListingThatTilesOrAProblem) {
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
        // Small chunks, so that headers straddle the reader's reads.
        const Listed listed = List(bytes, {}, {.scanChunk = 100, .headerChunk = 64});
        if (listed.ok()) {
            ExpectTiling(listed, static_cast<std::int64_t>(bytes.size()));
        } else {
            EXPECT_TRUE(listed.blocks.empty());
        }
        // The chunk sizes decide how the file is read, never what is found.
        const Listed plain = List(bytes);
        EXPECT_EQ(plain.result.problem, listed.result.problem) << round;
        EXPECT_EQ(plain.result.firstEntry, listed.result.firstEntry) << round;
        const auto expected = FirstEntryByDefinition(bytes);
        EXPECT_EQ(plain.ok(), expected.has_value()) << round;
        if (expected && plain.ok()) {
            EXPECT_EQ(plain.result.firstEntry, *expected) << round;
        }
    }
}

// A chain of zero-length headers as long as the file whose last header is broken: every
// aligned offset of the file is a start, and each start's chain is the whole file. The reader
// must look at each header once, not once for each start before it.
TEST(CompilationReaderTest, ZeroLengthHeadersWithABrokenLastOneCostLinearWork) {
    const Bytes zeroLength = HeaderBytes(Header(0, 0, 0, "", 0));
    Bytes bytes;
    bytes.reserve(20000 * 64);
    for (int i = 0; i < 20000; ++i) {
        bytes.insert(bytes.end(), zeroLength.begin(), zeroLength.end());
    }
    bytes[bytes.size() - 64 + 20] = 1;  // a reserved byte of the last header
    for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{4096}}) {
        const Listed listed = List(bytes, {}, {.scanChunk = chunk, .headerChunk = 4096});
        EXPECT_EQ(listed.result.problem, ReadProblem::NoChain);
        EXPECT_LE(listed.result.bytesRead, 3 * static_cast<std::int64_t>(bytes.size())) << chunk;
    }
    // Mended, the same file is one long compilation of empty games.
    bytes[bytes.size() - 64 + 20] = 0;
    const Listed mended = List(bytes, {}, {.scanChunk = 4096, .headerChunk = 4096});
    ASSERT_TRUE(mended.ok());
    EXPECT_EQ(mended.result.entries, 20000u);
}

TEST(CompilationReaderTest, ImagesAreSkippedNotRead) {
    // Eight games of a megabyte: finding and listing them reads their headers, not their images,
    // whether or not the emulator length is known.
    Bytes bytes = Pattern(4096, 24);
    for (int i = 0; i < 8; ++i) {
        bytes = Concat({bytes, Entry(0, 0, 0, "G" + std::to_string(i), Bytes(1 << 20, 0x5A))});
    }
    for (const auto emulatorLength :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(4096)}) {
        const Listed listed = List(bytes, emulatorLength, {.scanChunk = 8192, .headerChunk = 4096});
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(listed.result.entries, 8u);
        EXPECT_LT(listed.result.bytesRead, 200 * 1024) << emulatorLength.has_value();
    }
}

TEST(CompilationReaderTest, TooManyChainsInPlayAtOnceIsGivenUpOn) {
    // Ten headers in a row whose images all end beyond the last of them: ten chains at once.
    const Bytes game = Entry(0, 0, 0, "Real", Pattern(8, 25));
    Bytes starts;
    for (int i = 0; i < 10; ++i) {
        starts = Concat({starts, HeaderBytes(Header(0, 0, 0, "s", 4096 + 4 * i))});
    }
    const Bytes bytes = Concat({starts, Pattern(8192, 26), game});
    EXPECT_EQ(List(bytes, {}, {.maxChains = 4}).result.problem, ReadProblem::TooManyChains);
    const Listed roomy = List(bytes, {}, {.maxChains = 64});
    ASSERT_TRUE(roomy.ok());
    EXPECT_EQ(roomy.blocks.back().header.title, "Real");
    // A chain that reaches the end among those followed is still the answer when others were
    // left out: every one left out starts later.
    const Bytes early = Concat({Entry(0, 0, 0, "First", Bytes(64 * 10 + 8192, 0)), game});
    Bytes crowded = early;
    std::copy(starts.begin(), starts.end(), crowded.begin() + 64);
    const Listed found = List(crowded, {}, {.maxChains = 4});
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.blocks.front().header.title, "First");
}

TEST(CompilationReaderTest, TheSinkMayStopTheReading) {
    const Sample sample;
    int calls = 0;
    const core::ReadResult result =
        core::ReadCompilation(core::SourceOf(sample.all), {kMagic, 1004},
                              [&](const core::Block&) { return ++calls < 2; });
    EXPECT_EQ(result.problem, ReadProblem::Stopped);
    EXPECT_EQ(calls, 2);
}

class CompilationFileTest : public core_test::TempDirTest {};

TEST_F(CompilationFileTest, OnlyRegularFilesAreReadAndFailuresSayWhy) {
    const Sample sample;
    core_test::WriteFile(Path("c.gba"), sample.all);
    core_test::WriteFile(Path("empty.gba"), Bytes{});
    const auto read = [](const std::string& path) {
        return core::ReadCompilationFile(path, {kMagic, std::nullopt},
                                         [](const core::Block&) { return true; });
    };
    EXPECT_TRUE(read(Path("c.gba")).ok());
    EXPECT_EQ(read(Path("empty.gba")).problem, ReadProblem::NoEntry);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir(), "Is a directory"},
#ifdef _WIN32
        {"NUL", "Not a regular file"},
#else
        {"/dev/urandom", "Not a regular file"},  // a device that never ends, also in memory
#endif
        {Path("none.gba"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        const core::ReadResult result = read(c.path);
        EXPECT_EQ(result.problem, ReadProblem::CannotOpen) << c.path;
        EXPECT_EQ(result.reason.message(), c.reason) << c.path;
    }
}

TEST_F(CompilationFileTest, FilesBeyondTwoGibibytesAreRead) {
#ifdef _WIN32
    GTEST_SKIP() << "the sparse file is written with POSIX calls";
#else
    if (test_support::kNoHugeFiles != nullptr) {
        GTEST_SKIP() << test_support::kNoHugeFiles;
    }
    // Two games of 1.1 GB behind a small emulator image, sparse: the file takes no room, and is
    // read by its headers alone.
    const std::int64_t image = 1100000000;
    const Bytes emulator = Pattern(1024, 27);
    const int fd = open(Path("big.gba").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const auto put = [&](const Bytes& bytes, std::int64_t at) {
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    };
    put(emulator, 0);
    put(HeaderBytes(Header(0, 0, 0, "One", image)), 1024);
    put(HeaderBytes(Header(0, 0, 0, "Two", image)), 1024 + 64 + image);
    const std::int64_t length = 1024 + 2 * (64 + image);
    ASSERT_EQ(ftruncate(fd, length), 0);
    close(fd);
    for (const auto emulatorLength :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(1024)}) {
        std::vector<core::Block> blocks;
        const core::ReadResult result = core::ReadCompilationFile(
            Path("big.gba"), {kMagic, emulatorLength}, [&](const core::Block& block) {
                blocks.push_back(block);
                return true;
            });
        ASSERT_TRUE(result.ok()) << static_cast<int>(result.problem);
        EXPECT_EQ(result.length, length);
        EXPECT_EQ(result.entries, 2u);
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[2].offset, 1024 + 64 + image);
        EXPECT_EQ(blocks[2].header.title, "Two");
        EXPECT_LT(result.bytesRead, 4 << 20);
    }
#endif
}

}  // namespace
