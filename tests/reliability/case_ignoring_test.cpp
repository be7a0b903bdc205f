// File systems that ignore letter case, as on the cards that flash carts read (exFAT, FAT) and
// on NTFS: an output that is one of the build's own files under another spelling is refused in
// the core and on the command line, and replacing a file there leaves nothing behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <sstream>

#include "cli/program.h"
#include "core/fs/file_system.h"
#include "reliability_fixture.h"

namespace {

using reliability_test::BuildPaths;
using reliability_test::Pattern;
using reliability_test::PictureOf;
using reliability_test::WriteFile;

// The names in a folder, in one letter case: a file replaced under another spelling may take
// that spelling.
std::set<std::string> NamesIn(const std::string& folder) {
    // Lists one level only: "sub" appears as "SUB", its files do not. Folding lets "out.gba" and
    // "OUT.GBA" compare as the same name.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(core::fs::FoldCase(entry.path().filename().string()));
    }
    return names;
}

// Runs each test on a mounted file system named by the parameter, with the card as working
// directory. SetUp lays out one file for each role in a build and makes the entries; BuildOnCard
// then builds from them to an output the test names.
class CaseIgnoringTest : public reliability_test::ReliabilityTest,
                         public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        std::string whyNot;
        const auto point = MountCaseIgnoring("card", GetParam(), whyNot);
        if (!point) {
            // Skipping in SetUp also keeps the test body from running, so a machine that cannot
            // mount this file system reports a skip, not a failure.
            GTEST_SKIP() << "no " << GetParam() << " file system to test on: " << whyNot;
        }
        card_ = *point;
        // The relative names below, and those in the tests, resolve against the card only after
        // this step. Earlier writes would land in the previous working directory.
        ASSERT_EQ(chdir(card_.c_str()), 0);
        ASSERT_EQ(mkdir("sub", 0755), 0);
        WriteFile("pellicor.gba", emulator_);
        WriteFile("game.ngp", Pattern(1000, 1));
        WriteFile("sub/deep.ngp", Pattern(2000, 2));
        WriteFile("splash.bin", Pattern(76800, 3));
        WriteFile("bios1.bin", Pattern(4096, 4));
        WriteFile("NGP.ini", "[config]\nsavelist=1\n");
        const auto here = std::make_shared<const std::string>(card_);
        const auto sub = std::make_shared<const std::string>(card_ + "/sub");
        // Entries carry the absolute folder while tests give relative outputs, so a refusal of
        // "SUB/DEEP.NGP" cannot come from comparing the path strings as written.
        for (const auto& [folder, name] : {std::pair{here, "game.ngp"}, {sub, "deep.ngp"}}) {
            auto entry = core::MakeRomEntry(folder, name, memory_);
            ASSERT_TRUE(entry) << name;
            games_.push_back(std::move(*entry));
        }
    }

    // Builds both games with the splash and first BIOS on the card, and gathers the messages in
    // the order they are reported. The options let a test replace the write function to make a
    // build fail.
    reliability_test::BuildRun BuildOnCard(const std::string& output, bool rememberList = false,
                                           const core::BuildOptions& options = {}) {
        BuildPaths paths{Card("splash.bin"), Card("bios1.bin"), ""};
        // These pointers refer to elements of games_, which must not grow or shrink until the
        // build returns.
        std::vector<const core::RomEntry*> entries;
        for (const core::RomEntry& game : games_) {
            entries.push_back(&game);
        }
        const core::SettingsFile settings(Card("NGP.ini"));
        reliability_test::BuildRun run;
        run.ok =
            core::BuildCompilation(
                core::kPellicorProfile, output, paths.splash, paths.bios1, paths.bios2, entries,
                rememberList, false, settings,
                [&run](const core::BuildMessage& message) { run.messages.push_back(message.text); },
                options)
                .written;
        return run;
    }

    std::string Card(std::string_view name) const { return card_ + "/" + std::string(name); }

    std::string card_;
    std::vector<core::RomEntry> games_;
};

// The outputs cover the games, emulator image, splash, BIOS and settings file, with the folder,
// the file name or both respelled. Each must give exactly one message and leave the card as it
// was.
TEST_P(CaseIgnoringTest, AnOutputThatIsAnotherSpellingOfABuildFileIsRefused) {
    // Without this precondition a respelled name would be a new file, and the refusals below would
    // have no reason to happen.
    ASSERT_TRUE(core::fs::DirectoryIgnoresCase(card_));
    for (const char* output : {"GAME.NGP", "Game.ngp", "PELLICOR.GBA", "Splash.Bin", "BIOS1.BIN",
                               "ngp.INI", "SUB/DEEP.NGP", "Sub/deep.ngp", "sub/Deep.ngp"}) {
        // Taken anew for each output, so damage done by one case is not reported again for the
        // next.
        const auto before = PictureOf(card_);
        // The list is to be remembered here, so the settings file would be written too; the
        // unchanged picture shows that a refused build does not touch it.
        const auto run = BuildOnCard(output, true);
        EXPECT_FALSE(run.ok) << output;
        EXPECT_EQ(run.messages, std::vector<std::string>{"Can't write to " + std::string(output) +
                                                         ".\n(that file is in use by this build)"})
            << output;
        EXPECT_EQ(PictureOf(card_), before) << output;
    }
}

// Counts names before and after two good builds and two failing ones, so a temporary file left by
// any of them shows up as an extra name.
TEST_P(CaseIgnoringTest, ReplacingAFileThereLeavesNothingBehind) {
    const std::set<std::string> start = NamesIn(card_);
    ASSERT_TRUE(BuildOnCard("out.gba", true).ok);
    ASSERT_TRUE(BuildOnCard("OUT.GBA", true).ok);  // the same file again, replaced
    core::BuildOptions failing;
    // Every write fails with an I/O error, which ends the build after it has begun its output.
    failing.write = [](const core::RawWrite&, const void*, std::size_t,
                       std::int64_t) -> std::ptrdiff_t {
        errno = EIO;
        return -1;
    };
    // The first failure has an existing output to keep, the second a new name that must not
    // appear.
    EXPECT_FALSE(BuildOnCard("out.gba", true, failing).ok);
    EXPECT_FALSE(BuildOnCard("other.gba", true, failing).ok);
    std::set<std::string> expected = start;
    // One name is added for both good builds: NamesIn folds case, so it does not matter which
    // spelling the replaced file ended up with.
    expected.insert("OUT.GBA");
    EXPECT_EQ(NamesIn(card_), expected);
}

TEST_P(CaseIgnoringTest, TheCommandLineRefusesAnotherSpellingBeforeBuildingAnything) {
    WriteFile("a.gba", Pattern(512, 5));
    WriteFile("A.NGP", Pattern(300, 6));  // --each would write it to A.gba, the BIOS
    // Neither call needs "A.gba" to have been created: the name already leads to a.gba. The --each
    // case below depends on that.
    ASSERT_TRUE(core::fs::NamesSameFile("A.gba", "a.gba"));
    // A compilation whose names --extract would write under another spelling.
    std::ostringstream ignored;
    const std::vector<std::string_view> build = {"-o", "comp.gba", "game.ngp"};
    ASSERT_EQ(cli::RunProgram(core::kPellicorProfile, "pellicor-build", build, ignored, ignored),
              0);
    ASSERT_EQ(mkdir("t", 0755), 0);
    const auto compilation = reliability_test::ReadBytes("comp.gba");
    // The compilation is stored under names that its own extraction would write in other letter
    // case, so with --force the tool would overwrite its input while unpacking it.
    WriteFile("t/00-Emulator.gba", compilation);
    WriteFile("t/MANIFEST.JSON", compilation);
    // --force permits replacing existing files, so the first two commands must be refused because
    // the target is the input. In the last one game.ngp has a harmless output and only A.NGP
    // collides, so an unchanged card shows that outputs are checked before the first is built.
    const std::vector<std::vector<std::string_view>> commands = {
        {"--extract", "t", "--force", "t/00-Emulator.gba"},
        {"--extract", "t", "--force", "t/MANIFEST.JSON"},
        {"-o", "GAME.NGP", "game.ngp"},
        {"-o", "PELLICOR.GBA", "game.ngp"},
        {"-o", "Bios1.bin", "--bios1", "bios1.bin", "game.ngp"},
        {"--each", ".", "--bios1", "a.gba", "game.ngp", "A.NGP"},
    };
    for (const auto& command : commands) {
        const auto before = PictureOf(card_);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_NE(cli::RunProgram(core::kPellicorProfile, "pellicor-build", command, out, err), 0)
            << command[1];
        EXPECT_NE(err.str().find("error: "), std::string::npos) << err.str();
        // Nothing may be reported on standard output, since no part of the work was done.
        EXPECT_EQ(out.str(), "") << command[1];
        EXPECT_EQ(PictureOf(card_), before) << command[1];
    }
}

// exFAT has no hard links, by which --extract takes a name only where nothing is: it takes it
// by a rename that refuses a taken name instead, and a name that is taken is still refused.
TEST_P(CaseIgnoringTest, AnExtractionWithoutForceTakesFreeNamesAndRefusesTakenOnes) {
    std::ostringstream ignored;
    const std::vector<std::string_view> build = {"-o", "comp.gba", "game.ngp", "sub/deep.ngp"};
    ASSERT_EQ(cli::RunProgram(core::kPellicorProfile, "pellicor-build", build, ignored, ignored),
              0);
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> extract = {"--extract", "x", "comp.gba"};
    EXPECT_EQ(cli::RunProgram(core::kPellicorProfile, "pellicor-build", extract, out, err), 0)
        << err.str();
    // The exact set also rules out leftover temporary files. Names are folded, so "01-game.bin" is
    // expected as "01-GAME.BIN".
    EXPECT_EQ(NamesIn(Card("x")), (std::set<std::string>{"00-EMULATOR.GBA", "01-GAME.BIN",
                                                         "02-DEEP.BIN", "MANIFEST.JSON"}));
    // 1000 is a multiple of four, so the stored image needs no padding and the extracted bytes can
    // match the game exactly.
    EXPECT_EQ(reliability_test::ReadBytes("x/01-game.bin"), Pattern(1000, 1));
    const auto before = PictureOf(card_);
    std::ostringstream again;
    // The same command again now finds its names taken, and without --force it must stop with exit
    // code 1 and change nothing.
    EXPECT_EQ(cli::RunProgram(core::kPellicorProfile, "pellicor-build", extract, ignored, again),
              1);
    EXPECT_NE(again.str().find("'x/00-emulator.gba' is there already"), std::string::npos)
        << again.str();
    EXPECT_EQ(PictureOf(card_), before);
}

// Each test runs once per name, and a file system that cannot be mounted skips its own runs
// without affecting the other's.
INSTANTIATE_TEST_SUITE_P(FileSystems, CaseIgnoringTest, ::testing::Values("exfat", "ntfs"));

// The same names on a file system that keeps letter case are separate files, and building one
// over the other is allowed.
using CaseKeepingFolderTest = reliability_test::ReliabilityTest;

TEST_F(CaseKeepingFolderTest, SpellingsThatDifferInCaseAreSeparateFiles) {
    WriteFile(Path("game.ngp"), Pattern(100, 1));
    // Both files have the same bytes, so they must be told apart by identity and not by content.
    WriteFile(Path("GAME.NGP"), Pattern(100, 1));
    EXPECT_FALSE(core::fs::DirectoryIgnoresCase(dir()));
    EXPECT_FALSE(core::fs::NamesSameFile(Path("game.ngp"), Path("GAME.NGP")));
    // Neither name exists yet, so the answer has to come from how the folder treats case. The next
    // check shows that two spellings of one path to a missing file still match.
    EXPECT_FALSE(core::fs::NamesSameFile(Path("new.gba"), Path("NEW.GBA")));
    EXPECT_TRUE(core::fs::NamesSameFile(Path("new.gba"), Path("./new.gba")));
    EXPECT_TRUE(core::fs::NamesSameFile(Path("game.ngp"), "game.ngp"));
}

// Cyrillic shows why folding works on characters: the third letter goes from d1 80 to d0 a0,
// changing both bytes. A lone e9 is an incomplete UTF-8 sequence and stays, while the letters
// before it are still folded.
TEST(FoldCase, FoldsLettersByWholeCharactersAndKeepsOtherBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"Game.ngp", "GAME.NGP"},
        {"caf\xc3\xa9", "CAF\xc3\x89"},                                            // é
        {"\xd0\xb8\xd0\xb3\xd1\x80\xd0\xb0", "\xd0\x98\xd0\x93\xd0\xa0\xd0\x90"},  // игра
        {"caf\xe9", "CAF\xe9"},  // not UTF-8: the byte stays
        {"1-2_3", "1-2_3"},
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(core::fs::FoldCase(text), folded) << text;
    }
}

}  // namespace
