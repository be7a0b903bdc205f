// --split and --verify: where a list is cut into parts, how the parts are put in place, and a
// build or a listing read back and checked byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "cli/options.h"
#include "cli/run_build.h"
#include "cli/split_plan.h"
#include "core/compilation_reader.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/write_faults.h"

namespace cli_test {
namespace {

// CRC-32 bit by bit, as the standard defines it: a reference that shares no code with the
// programs'.
std::uint32_t ReferenceCrc(const std::uint8_t* bytes, std::size_t count) {
    // The register starts with all bits set and is complemented at the end, as CRC-32 requires, so
    // zero bytes of input give 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // Subtracting the low bit from 0u gives a mask of all ones when the bit is 1 and of
            // zero when it is 0. The polynomial is therefore applied only when a 1 is shifted out.
            // It is in its bit-reversed form because the register shifts to the right.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Writes a CRC the way the programs print it: lower case and padded with zeros, so 0x1a2b becomes
// "00001a2b". Without the padding, a comparison would fail for any CRC below 0x10000000. Eight
// digits and the terminator fit well inside the buffer.
std::string Hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// PlanSplit is given sizes only, so these cases need no files. A game joins the last part while
// fixed plus the part's games stays at or below the limit; otherwise it opens a new part, and
// earlier parts are not tried again.
TEST(SplitPlanTest, PartsAreFilledInOrderUpToTheLimit) {
    // "exactly full" adds up to 50 + 150 + 150 = 350, which is still allowed. With a limit of 349
    // the second game moves on and the third follows it, 50 + 150 + 1 = 201. In the queue case,
    // the first part has 150 bytes free, yet the game of 100 goes after the second game, because
    // filling the gap would change the order.
    const struct {
        const char* name;
        // Counted once in every part, not once in the whole plan: with 100 fixed, two games of 100
        // need 300 bytes and do not fit 299, so each game gets a part of its own.
        std::int64_t fixed;
        std::vector<std::int64_t> games;
        std::int64_t limit;
        // Indices into games, not sizes. The list is empty when a game is too large, since no
        // partial plan is given.
        std::vector<std::vector<std::size_t>> parts;
        // Index of the game that cannot fit even in a part of its own. In the last case 300 alone
        // is below 350, but 100 + 300 = 400 is not, so index 0 is reported.
        std::optional<std::size_t> tooLarge;
    } cases[] = {
        {"all in one", 50, {100, 200}, 1000, {{0, 1}}, {}},
        {"exactly full", 50, {150, 150, 1}, 350, {{0, 1}, {2}}, {}},
        {"one byte over", 50, {150, 150, 1}, 349, {{0}, {1, 2}}, {}},
        {"the fixed blocks are in every part", 100, {100, 100, 100}, 299, {{0}, {1}, {2}}, {}},
        {"a small game does not jump the queue", 0, {200, 200, 100}, 350, {{0}, {1, 2}}, {}},
        {"one game exactly as large as a part allows", 50, {300, 300}, 350, {{0}, {1}}, {}},
        {"one game larger than a part", 50, {100, 400, 10}, 350, {}, 1},
        {"one game that fits only without the fixed blocks", 100, {300}, 350, {}, 0},
    };
    for (const auto& c : cases) {
        const cli::SplitPlan plan = cli::PlanSplit(c.fixed, c.games, c.limit);
        EXPECT_EQ(plan.parts, c.parts) << c.name;
        EXPECT_EQ(plan.tooLarge, c.tooLarge) << c.name;
    }
}

TEST(SplitPlanTest, SizesAndNames) {
    // The four sizes are powers of two in MiB, so "4M" is 4 << 20 = 4194304 bytes. Both spellings
    // of the unit are taken in any mix of case.
    for (const auto& [text, size] :
         std::vector<std::pair<std::string, std::int64_t>>{{"4M", 4 << 20},
                                                           {"8MiB", 8 << 20},
                                                           {"16M", 16 << 20},
                                                           {"32MiB", 32 << 20},
                                                           {"32m", 32 << 20},
                                                           {"4mib", 4 << 20},
                                                           {"16MIB", 16 << 20}}) {
        EXPECT_EQ(cli::ParseSplitSize(text), size) << text;
    }
    // A size must match as a whole: a bare number, a byte count, a size outside the four, a
    // decimal-looking "MB", a space, a leading zero and half a unit are each refused rather than
    // rounded or guessed.
    for (const char* text :
         {"", "32", "33554432", "2M", "64M", "32MB", "32 M", "032M", "32Mi", "32mb", "M"}) {
        EXPECT_EQ(cli::ParseSplitSize(text), std::nullopt) << text;
    }
    // The number goes in front of the last extension, whose case is kept. A dot in a folder's name
    // starts no extension, and neither does a dot that opens the file's own name, so "dir/.gba"
    // gets its number at the end.
    const std::pair<std::string, std::string> names[] = {
        {"Corvane.GBA", "Corvane-2.GBA"}, {"out", "out-2"},         {"a.b.gba", "a.b-2.gba"},
        {"dir.d/out", "dir.d/out-2"},     {".hidden", ".hidden-2"}, {"dir/.gba", "dir/.gba-2"},
    };
    for (const auto& [output, part] : names) {
        EXPECT_EQ(cli::SplitOutputName(output, 2), part) << output;
    }
}

// Games sized against 4 MiB parts whose fixed blocks are the emulator image (1004 bytes), the
// BIOS entry (1092) and the empty slot (16448): 18544 bytes.
constexpr std::int64_t kPart = 4 << 20;
// Blocks are padded to a multiple of 4: the 1001-byte emulator image takes 1004 bytes, and the
// 1026-byte BIOS takes 1028 plus a header of 64, which makes 1092. These sums must follow the file
// sizes written in SetUp.
constexpr std::int64_t kFixed = 1004 + 1092 + 16448;
constexpr std::size_t kA = 2000000;                             // an entry of 2000064 bytes
// This comes to 2175632 bytes, a multiple of 4, so its entry needs no padding and the part ends at
// exactly 4194304 bytes. One byte more is padded to four, and the part would be 4194308 bytes.
constexpr std::size_t kFull = kPart - kFixed - (kA + 64) - 64;  // fills the part with a
// Leaves out the empty slot and adds 4, so that with the BIOS entry the two games are one padded
// step over the part. Without the BIOS, 1092 bytes come free and both fit.
constexpr std::size_t kBiosTight = kPart - 1004 - 1092 - (kA + 64) - 64 + 4;

// Gives every test the same set of input files, a way to read back what the parts hold, and a
// build inside this process for the tests that disturb writes.
class SplitVerifyTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // The emulator and BIOS sizes are deliberately not multiples of 4, so padding counts in
        // every sum. big.ngp is as large as a whole part before its header is added, so it can
        // never fit one of 4 MiB.
        WriteStandIns({{"pellicor.gba", 1001},
                       {"quenmark.gba", 1001},
                       {"bios.bin", 1026},
                       {"a.ngp", kA},
                       {"full.ngp", kFull},
                       {"over.ngp", kFull + 1},
                       {"tight.ngp", kBiosTight},
                       {"small.ngp", 1000},
                       {"big.ngp", kPart}});
    }

    // What each part NAME-1.gba, NAME-2.gba ... holds: its titles, "BIOS" and "empty" included.
    std::vector<std::vector<std::string>> Parts(const std::string& stem,
                                                const core::BuildProfile& profile) {
        std::vector<std::vector<std::string>> parts;
        // Counting stops at the first number that is missing. Parts left from an earlier build
        // would be counted as well, so a caller that builds more than once under one stem has to
        // remove them in between.
        for (int number = 1; Exists(Path(stem + "-" + std::to_string(number) + ".gba")); ++number) {
            const std::string name = Path(stem + "-" + std::to_string(number) + ".gba");
            std::vector<std::string> titles;
            // The 1004 is the padded size of the emulator image, as in kFixed, which is where the
            // first entry begins.
            const auto read = core::ReadCompilationFile(
                name, {profile.entryMagic, std::int64_t{1004}}, [&](const core::Block& block) {
                    // Titles are gathered in the order of the blocks, so a comparison with the
                    // result checks order as well as content. Blocks of other kinds, such as the
                    // emulator image, add nothing.
                    if (block.kind == core::BlockKind::Bios) {
                        titles.push_back("BIOS");
                    } else if (block.kind == core::BlockKind::EmptySlot) {
                        titles.push_back("empty");
                    } else if (block.kind == core::BlockKind::Game) {
                        titles.push_back(block.header.title);
                    }
                    return true;
                });
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns one.
            EXPECT_TRUE(read.ok()) << name;
            // Checks the limit on the real file, independently of the sizes the plan worked with.
            EXPECT_LE(std::filesystem::file_size(name), static_cast<std::uintmax_t>(kPart));
            parts.push_back(std::move(titles));
        }
        return parts;
    }

    // RunBuild in this process, so that a fault can stand in for the writes.
    RunResult BuildHere(const std::vector<std::string>& args, const core::WriteFault& fault) {
        // The views point into the strings of args, which must stay alive until RunBuild has
        // returned; here the caller's vector outlives the whole call.
        const std::vector<std::string_view> views(args.begin(), args.end());
        const cli::ParseResult parsed = cli::ParseOptions(views);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        std::ostringstream out;
        std::ostringstream err;
        // The reporter is given the program's name so that messages start just as they do when the
        // program itself is run, and tests can compare whole texts.
        cli::Reporter reporter("pellicor-build", err);
        RunResult run;
        // The fault is handed through to the build's writes. Tests that want an undisturbed build
        // pass {}.
        run.status = cli::RunBuild(core::kPellicorProfile, parsed.options, out, reporter, fault);
        run.out = out.str();
        run.err = err.str();
        return run;
    }
};

TEST_F(SplitVerifyTest, SplitBoundariesInBothPrograms) {
    // --bios-games is what adds the empty slot at the end of each part; --bios1 alone adds only
    // the BIOS entry.
    const std::vector<std::string> withBios = {"--bios1", "bios.bin", "--bios-games"};
    // The sizes are chosen so that one block decides each case. over.ngp does not fit beside a.ngp
    // when the empty slot takes its 16448 bytes, but does once the slot is gone. tight.ngp does
    // not fit while the BIOS entry takes its 1092, but does without it.
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> games;
        std::vector<std::vector<std::string>> parts;
    } cases[] = {
        {"exactly full", withBios, {"a.ngp", "full.ngp"}, {{"BIOS", "a", "full", "empty"}}},
        {"one byte over",
         withBios,
         {"a.ngp", "over.ngp"},
         {{"BIOS", "a", "empty"}, {"BIOS", "over", "empty"}}},
        {"without the empty slot there is room",
         {"--bios1", "bios.bin"},
         {"a.ngp", "over.ngp"},
         {{"BIOS", "a", "over"}}},
        {"the BIOS entry is counted",
         {"--bios1", "bios.bin"},
         {"a.ngp", "tight.ngp"},
         {{"BIOS", "a"}, {"BIOS", "tight"}}},
        {"without the BIOS there is room", {}, {"a.ngp", "tight.ngp"}, {{"a", "tight"}}},
        {"order is kept",
         withBios,
         {"a.ngp", "over.ngp", "small.ngp"},
         {{"BIOS", "a", "empty"}, {"BIOS", "over", "small", "empty"}}},
    };
    WriteFurtherEmulatorImages();
    for (const ProfileProgram& run : EveryProfileProgram()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(run.profile->windowTitle) + ": " + c.name);
            // Clears the parts of the case before. Otherwise the C-2.gba of a two-part case would
            // be counted by Parts in a following one-part case, and the warning about leftover
            // parts would break the check for empty error output.
            for (const auto& name : ListFolder(dir())) {
                if (name.starts_with("C-")) {
                    std::filesystem::remove(Path(name));
                }
            }
            std::vector<std::string> args = {"-o", "C.gba", "--split", "4M"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), c.games.begin(), c.games.end());
            const RunResult built = RunHere(run.path, args);
            EXPECT_EQ(built.status, 0) << built.err;
            EXPECT_EQ(built.err, "");
            EXPECT_EQ(Parts("C", *run.profile), c.parts);
            // With --split only numbered names are written, even when everything fits in one part.
            EXPECT_FALSE(Exists(Path("C.gba")));
        }
    }
}

TEST_F(SplitVerifyTest, TheSummaryListsEachPartWithItsGames) {
    const RunResult run =
        RunHere(PellicorBuild(), {"-o", "C.gba", "--split", "4MiB", "--bios1", "bios.bin",
                                  "--bios-games", "a.ngp", "over.ngp", "small.ngp"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Sizes are taken from the finished files and cut down to whole KiB, as the summary does.
    const auto kib = [&](const char* name) {
        return std::to_string(std::filesystem::file_size(Path(name)) / 1024);
    };
    // The entry counts include the BIOS and the empty slot, but only games are listed below them:
    // the first part has BIOS, a and empty, which is 3, and the second has one game more.
    EXPECT_EQ(run.out, "C-1.gba: 3 entries, " + kib("C-1.gba") + " KiB\n  a.ngp\n" +
                           "C-2.gba: 4 entries, " + kib("C-2.gba") +
                           " KiB\n  over.ngp\n  small.ngp\n");
}

TEST_F(SplitVerifyTest, AGameTooLargeForAPartBuildsNothing) {
    // An older file under the first part's name shows whether anything was written before the size
    // error was found.
    WriteFile(Path("C-1.gba"), "older");
    const RunResult run = RunHere(PellicorBuild(), {"-o", "C.gba", "--split", "4M", "--bios1",
                                                    "bios.bin", "a.ngp", "big.ngp"});
    EXPECT_EQ(run.status, 1);
    // The entry is 4194304 + 64 = 4194368 bytes. The fixed blocks are 1004 + 1092 = 2096 here,
    // because without --bios-games there is no empty slot. a.ngp would fit, yet it is not built
    // either.
    EXPECT_EQ(run.err,
              "pellicor-build: error: 'big.ngp' does not fit a compilation of 4 MiB: its entry is "
              "4194368 bytes and every part holds 2096 bytes of emulator image, splash and BIOS "
              "images; nothing was written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadText(Path("C-1.gba")), "older");
    EXPECT_FALSE(Exists(Path("C-2.gba")));
}

// Every part is complete before the first is renamed: a part that fails leaves every older
// file of those names as it was, and no temporary file.
TEST_F(SplitVerifyTest, APartThatFailsLeavesEveryOlderPartAsItWas) {
    WriteFile(Path("C-1.gba"), "older one");
    WriteFile(Path("C-2.gba"), "older two");
    // The lambda captures by value, so the count lives behind a shared pointer: every copy of the
    // fault then adds to the same number.
    auto starts = std::make_shared<int>(0);
    const core::WriteFault secondPartFails = [=](const core::RawWrite& write, const void* data,
                                                 std::size_t size, std::int64_t offset) {
        // A write at offset 0 marks the start of another file. The count rises only then, because
        // && skips the increment for later offsets, so the second start is the first write of the
        // second part.
        if (offset == 0 && ++*starts == 2) {
            // Fails as a system write does, with -1 and errno set; the reason in the expected
            // message is the text for this errno.
            errno = ENOSPC;
            return std::ptrdiff_t{-1};
        }
        return write(data, size, offset);
    };
    const RunResult run = BuildHere({"-o", "C.gba", "--force", "--split", "4M", "--bios1",
                                     "bios.bin", "--bios-games", "a.ngp", "over.ngp"},
                                    secondPartFails);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pellicor-build: error: can't write 'C-2.gba': No space left on device\n"
              "pellicor-build: error: none of the 2 parts was written; files of their names are "
              "as they were\n");
    EXPECT_EQ(ReadText(Path("C-1.gba")), "older one");
    EXPECT_EQ(ReadText(Path("C-2.gba")), "older two");
    for (const auto& name : ListFolder(dir())) {
        // Whatever is neither an input nor one of the two old parts would be a temporary file left
        // behind.
        if (!name.ends_with(".ngp") && !name.ends_with(".bin") && name != "pellicor.gba" &&
            name != "quenmark.gba") {
            EXPECT_TRUE(name == "C-1.gba" || name == "C-2.gba") << name;
        }
    }
}

TEST_F(SplitVerifyTest, OnePartIsNumberedAndStalePartsAreToldOf) {
    WriteFile(Path("C-2.gba"), "from a larger build");
    WriteFile(Path("C-3.gba"), "from a larger build");
    // The single game easily fits 32 MiB, so this build makes only C-1.gba, and both older files
    // lie beyond its last part.
    const RunResult run = RunHere(PellicorBuild(), {"-o", "C.gba", "--split", "32M", "a.ngp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Exists(Path("C-1.gba")));
    EXPECT_FALSE(Exists(Path("C.gba")));
    // Leftover parts are reported but do not fail the build, since the status above is 0.
    EXPECT_EQ(run.err,
              "pellicor-build: warning: 'C-2.gba' is left from an earlier build: it is not part "
              "of this one, and was not changed\n"
              "pellicor-build: warning: 'C-3.gba' is left from an earlier build: it is not part "
              "of this one, and was not changed\n");
    EXPECT_EQ(ReadText(Path("C-2.gba")), "from a larger build");
}

TEST_F(SplitVerifyTest, SplitOptionsThatCannotBeRun) {
    const struct {
        std::vector<std::string> args;
        // The text expected right after the program's error prefix. It may be only the beginning
        // of the message, since the check searches for it instead of comparing the whole output.
        // In the second case --split takes the game's name as its value, which is why that name is
        // quoted in the error.
        std::string err;
    } cases[] = {
        {{"-o", "C.gba", "--split", "5M", "a.ngp"},
         "--split \"5M\": use 4M, 8M, 16M or 32M (m and MiB alike)"},
        {{"-o", "C.gba", "--split", "a.ngp"}, "--split \"a.ngp\": use 4M, 8M, 16M or 32M"},
        {{"--each", ".", "--split", "8M", "a.ngp"},
         "--split goes with -o: --each makes one compilation per game already"},
        {{"--extract", "x", "--verify", "C.gba"},
         "--extract takes no other option than --emulator and --force"},
        {{"--list", "C.gba", "--split", "8M"}, "--list takes no other option than"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunHere(PellicorBuild(), c.args);
        // Status 2 stands for a command line that cannot be run, unlike the 1 of a build that
        // fails.
        EXPECT_EQ(run.status, 2) << c.args.back();
        EXPECT_NE(run.err.find("pellicor-build: error: " + c.err), std::string::npos) << run.err;
    }
}

// Windows reads past its cache and Linux lets go of it; other POSIX systems keep it.
#if defined(_WIN32) || PELLICOR_LINUX_FAST_PATHS
constexpr bool kReadsPastTheCache = true;
#else
constexpr bool kReadsPastTheCache = false;
#endif

TEST_F(SplitVerifyTest, VerifyReadsTheBuildBackAndGivesItsCrc) {
    WriteFurtherEmulatorImages();
    for (const ProfileProgram& program : EveryProfileProgram()) {
        // Removing a file that is not there is no error, so the first round passes too.
        std::filesystem::remove(Path("out.gba"));  // the other program's, which it keeps
        const RunResult run = RunHere(program.path, {"-o", "out.gba", "--verify", "--bios1",
                                                     "bios.bin", "a.ngp", "small.ngp"});
        EXPECT_EQ(run.status, 0) << run.err;
        if (kReadsPastTheCache) {
            EXPECT_EQ(run.err, "");
        } else {
            // A system that cannot be asked to let go of its cache: the program says so.
            EXPECT_TRUE(
                run.err.ends_with(": warning: 'out.gba' was read back as the system gives "
                                  "it, which may be from its cache rather than from the "
                                  "disk\n"))
                << run.err;
        }
        // The expected CRC is worked out from the finished file by the reference, so it covers the
        // whole file, from the emulator image to the last entry.
        const Bytes file = ReadBytes(Path("out.gba"));
        EXPECT_TRUE(run.out.ends_with(" KiB, verified (CRC-32 " +
                                      Hex8(ReferenceCrc(file.data(), file.size())) + ")\n"))
            << run.out;
    }
    // Each compilation of --each is read back.
    std::filesystem::create_directory(Path("each"));
    const RunResult each =
        RunHere(PellicorBuild(), {"--each", "each", "--verify", "a.ngp", "small.ngp"});
    EXPECT_EQ(each.status, 0) << each.err;
    for (const char* name : {"each/a.gba", "each/small.gba"}) {
        const Bytes file = ReadBytes(Path(name));
        EXPECT_NE(each.out.find(Native(name) + ": 1 entry, " + std::to_string(file.size() / 1024) +
                                " KiB, verified (CRC-32 " +
                                Hex8(ReferenceCrc(file.data(), file.size())) + ")\n"),
                  std::string::npos)
            << each.out;
    }
}

// Only a file that reads back as written takes the output's name: a bad one leaves the old
// output as it was, and a split puts none of its parts in place unless all of them read back.
TEST_F(SplitVerifyTest, VerifyFindsAByteChangedOnItsWayToTheDiskAndKeepsTheOldOutput) {
    // The emulator image takes 1004 bytes and the game's header 64, so this is offset 6068, or
    // 0x17b4, the figure in the message expected below. No BIOS is given in these builds; one
    // would move the game.
    const std::int64_t target = 1004 + 64 + 5000;  // inside the first game's image
    const auto fault = test_support::ChangeByteOnItsWay(target);
    const RunResult unverified = BuildHere({"-o", "out.gba", "a.ngp"}, fault);
    EXPECT_EQ(unverified.status, 0) << "without --verify the build believes it";

    // This undisturbed build serves twice: it is the old output that must survive, and, as the
    // next build has the same inputs, it also holds the bytes that build means to write. The rest
    // depends on it, hence ASSERT.
    ASSERT_EQ(BuildHere({"-o", "out.gba", "a.ngp"}, {}).status, 0);
    const Bytes good = ReadBytes(Path("out.gba"));
    const RunResult run = BuildHere({"-o", "out.gba", "--verify", "a.ngp"}, fault);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    Bytes bad = good;
    // Repeats the fault's change in memory, which gives the CRC that the program must find when it
    // reads the file back.
    bad[target] ^= 0xFF;
    EXPECT_EQ(run.err,
              "pellicor-build: error: the new 'out.gba' on disk is not what was written: the "
              "first byte that differs is at offset 6068 (0x17b4); CRC-32 written " +
                  Hex8(ReferenceCrc(good.data(), good.size())) + ", read " +
                  Hex8(ReferenceCrc(bad.data(), bad.size())) +
                  "\npellicor-build: The new file was bad and is removed: 'out.gba' was left as "
                  "it was.\n");
    EXPECT_TRUE(ReadBytes(Path("out.gba")) == good);

    // Every part of a split is read back before any is renamed: a bad second part keeps the
    // first one's old file too.
    WriteFile(Path("C-1.gba"), "older one");
    WriteFile(Path("C-2.gba"), "older two");
    auto starts = std::make_shared<int>(0);
    const core::WriteFault secondPartChanges = [=](const core::RawWrite& write, const void* data,
                                                   std::size_t size, std::int64_t offset) {
        *starts += offset == 0 ? 1 : 0;
        // The fault stays in force for every write of the second file, not just its first, because
        // the target byte may come in a later write. With the third start, writes would pass
        // unchanged again.
        return *starts == 2 ? fault(write, data, size, offset) : write(data, size, offset);
    };
    const std::vector<std::string> split = {"-o",           "C.gba",    "--force", "--split",
                                            "4M",           "--verify", "--bios1", "bios.bin",
                                            "--bios-games", "a.ngp",    "over.ngp"};
    const RunResult parts = BuildHere(split, secondPartChanges);
    EXPECT_EQ(parts.status, 1);
    EXPECT_EQ(parts.out, "");
    // The first part reads back correctly, so no error may name it, although it is not put in
    // place either.
    EXPECT_EQ(parts.err.find("'C-1.gba' on disk"), std::string::npos) << parts.err;
    EXPECT_NE(parts.err.find("error: the new 'C-2.gba' on disk is not what was written"),
              std::string::npos)
        << parts.err;
    EXPECT_TRUE(parts.err.ends_with(
        "pellicor-build: error: none of the 2 parts was written; files of their names are as "
        "they were\n"))
        << parts.err;
    EXPECT_EQ(ReadText(Path("C-1.gba")), "older one");
    EXPECT_EQ(ReadText(Path("C-2.gba")), "older two");
    for (const auto& name : ListFolder(dir())) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
    // Both read back: both in place.
    const RunResult good_parts = BuildHere(split, {});
    EXPECT_EQ(good_parts.status, 0) << good_parts.err;
    EXPECT_NE(ReadText(Path("C-1.gba")), "older one");
    EXPECT_NE(ReadText(Path("C-2.gba")), "older two");
}

TEST_F(SplitVerifyTest, ListVerifyGivesEachBlocksCrcAndRefusesAFileTheChainDoesNotCover) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "out.gba", "--bios1", "bios.bin", "--bios-games",
                                        "small.ngp", "a.ngp"})
                  .status,
              0);
    const Bytes file = ReadBytes(Path("out.gba"));
    const RunResult text = RunHere(PellicorBuild(), {"--list", "out.gba", "--verify"});
    const RunResult json = RunHere(PellicorBuild(), {"--list", "out.gba", "--verify", "--json"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(json.status, 0) << json.err;
    std::vector<std::pair<std::size_t, std::size_t>> blocks;  // offset and length
    std::istringstream lines(text.out);
    // Each line of the listing is taken as one block. A heading or a closing line would make stoul
    // throw or the count of blocks below wrong.
    for (std::string line; std::getline(lines, line);) {
        // The columns are fixed: eight hexadecimal digits of offset from column 2, and a decimal
        // length ten wide from column 26, whose leading spaces stoul skips. A change to the
        // listing's layout has to be followed here.
        const std::size_t offset = std::stoul(line.substr(2, 8), nullptr, 16);
        const std::size_t length = std::stoul(line.substr(26, 10));
        const std::string crc = Hex8(ReferenceCrc(file.data() + offset, length));
        EXPECT_TRUE(line.ends_with("  crc32=" + crc)) << line;
        EXPECT_NE(json.out.find("\"length\": " + std::to_string(length)), std::string::npos);
        // Each block's file is an entry's image, or the block itself; the empty slot has none.
        const std::size_t header = offset == 0 ? 0 : 64;
        // For an entry, the second CRC starts after its 64-byte header. The emulator image at
        // offset 0 has no header, so both of its CRCs are the same.
        const std::string fileCrc =
            line.find("empty slot") != std::string::npos
                ? std::string()
                : ", \"file_crc32\": \"" +
                      Hex8(ReferenceCrc(file.data() + offset + header, length - header)) + "\"";
        // The closing brace is part of the search, so these fields must end the block's object;
        // for the empty slot it proves that no file CRC follows.
        EXPECT_NE(json.out.find("\"crc32\": \"" + crc + "\"" + fileCrc + "}"), std::string::npos)
            << crc;
        blocks.emplace_back(offset, length);
    }
    // ASSERT, because back() in the next check must not be called on an empty list.
    ASSERT_EQ(blocks.size(), 5u);  // emulator image, BIOS, two games, empty slot
    // The last block has to end where the file does, with no bytes left over.
    EXPECT_EQ(blocks.back().first + blocks.back().second, file.size());

    // Four bytes are taken from the end of the empty slot, or added behind it. The games are whole
    // in both files, so only a check of where the chain ends against the file's size can refuse
    // them.
    Bytes cut(file.begin(), file.end() - 4);
    Bytes longer = file;
    longer.insert(longer.end(), {1, 2, 3, 4});
    WriteFile(Path("cut.gba"), cut);
    WriteFile(Path("longer.gba"), longer);
    for (const char* name : {"cut.gba", "longer.gba"}) {
        const RunResult run = RunHere(PellicorBuild(), {"--list", name, "--verify"});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("not a complete compilation"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace cli_test
