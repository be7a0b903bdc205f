// --extract end to end: every block back as a file, a rebuild with --manifest that gives the
// same bytes in both profiles, files that are there already, and --list of the same files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

// Plays round trips in the test's own folder: a compilation is built as orig.gba, taken apart into
// a folder x, built again from that folder's manifest and compared byte for byte with the first.
// The inputs come from SetUp, and their order there matters, because a file's place in the list is
// the seed of its pattern and the tests name those seeds again when they check extracted bytes.
// The remaining tests check what extraction refuses to do and how --list names the block in front
// of the entries.
class ExtractTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
#ifdef _WIN32
        GTEST_SKIP()
            << "the round trips use a file name that is not UTF-8, which Windows cannot hold";
#endif
        // Several lengths are deliberately no multiple of four, so that padding shows up in the
        // results: 77 bytes come back as 80 and 76799 as 76800, while the 3000 of one.ngp stay as
        // they are.
        WriteStandIns({{"pellicor.gba", 1001},
                       {"quenmark.gba", 998},
                       {"one.ngp", 3000},
                       {"caf\xE9.ngp", 513},  // a Latin-1 name: its title is no UTF-8
                       {"three.ngp", 77},
                       {"tiny.gg", 9},  // checksum 0 (the sixth pattern): marked as a BIOS image
                       {"bios1.bin", 1026},
                       {"bios2.bin", 1024},
                       {"splash.bin", 76799}});
    }

    // Builds output from the manifest in folder, from a folder of its own: the manifest's
    // names are taken relative to where it is, not to the current folder.
    RunResult Rebuild(const std::string& program, const std::string& folder,
                      const std::string& output) {
        // Called once per profile in one test, and after the folder was made in another: a folder
        // that exists already is no error here. No emulator image is put into it, so the rebuild
        // has to find one through the manifest.
        std::filesystem::create_directories(Path("elsewhere"));
        // The program runs in the other folder, so both the manifest and the output are given by
        // their full paths; a bare name would be looked up in, or written to, that folder.
        return RunProgramIn(program,
                            {"--manifest", Path(folder + "/manifest.json"), "-o", Path(output)},
                            Path("elsewhere"));
    }
};

TEST_F(ExtractTest, ExtractedFilesBuildTheSameCompilationInEveryProfile) {
    // SetUp writes images for two profiles only; the programs of any others need theirs before the
    // loop reaches them.
    WriteFurtherEmulatorImages();
    for (const ProfileProgram& p : EveryProfileProgram()) {
        SCOPED_TRACE(p.path);
#ifdef __EMSCRIPTEN__
        GTEST_SKIP() << "Node hands a program its arguments as text: a file name that is no UTF-8 "
                        "(the Latin-1 game here) cannot be given to it";
#endif
        // Extraction refuses to replace files without --force, so the folder the previous profile
        // filled has to go first.
        std::filesystem::remove_all(Path("x"));
        // The other program's compilations, which this one keeps.
        std::filesystem::remove(Path("orig.gba"));
        std::filesystem::remove(Path("again.gba"));
        // Options stand before the game they describe: the escaped title belongs to three.ngp and
        // the quoted one to tiny.gg, as the numbered file names below confirm. The program itself
        // decodes the escaped title, to a Z, the bytes FF and 01, and one backslash.
        const RunResult built = RunHere(p.path, {"-o",
                                                 "orig.gba",
                                                 "--splash",
                                                 "splash.bin",
                                                 "--bios1",
                                                 "bios1.bin",
                                                 "--bios2",
                                                 "bios2.bin",
                                                 "--bios-games",
                                                 "one.ngp",
                                                 "caf\xE9.ngp",
                                                 "--title-escaped",
                                                 "Z\\xFF\\x01\\\\",
                                                 "--pal",
                                                 "--machine",
                                                 "sms2",
                                                 "--follow-mem",
                                                 "--follow-value",
                                                 "42",
                                                 "three.ngp",
                                                 "--machine",
                                                 "gamegear",
                                                 "--title",
                                                 "Caf\xC3\xA9 \"GG\"",
                                                 "tiny.gg"});
        // Everything below reads orig.gba, so a failed build ends the whole test, including the
        // profiles still to come.
        ASSERT_EQ(built.status, 0) << built.err;

        // No image is named, but the profile's own lies in the current folder, which is how the
        // first block is recognised as the emulator and the splash is told apart from it.
        const RunResult extracted = RunHere(p.path, {"--extract", "x", "orig.gba"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        EXPECT_EQ(extracted.err, "");
        // The eight are the emulator image, the splash, two BIOS images and four games; the
        // manifest is not counted.
        EXPECT_EQ(extracted.out, "x: 8 files and manifest.json from orig.gba\n");
        // Each name is the block's position and then its kind or title, with an underscore for
        // what is not kept. The title of three.ngp becomes Z___, as its last three bytes are all
        // replaced; in the last title the quotes are replaced but the valid UTF-8 letter stays.
        EXPECT_EQ(
            ListFolder(Path("x")),
            (std::vector<std::string>{"00-emulator.gba", "01-splash.bin", "02-bios1.bin",
                                      "03-bios2.bin", "04-one.bin", "05-caf_.bin", "06-Z___.bin",
                                      "07-Caf\xC3\xA9 _GG_.bin", "manifest.json"}));
        // The manifest is what --list --json --verify prints; the files hold the blocks' bytes.
        EXPECT_EQ(ReadText(Path("x/manifest.json")),
                  RunHere(p.path, {"--list", "orig.gba", "--json", "--verify"}).out);
        // Seed 3, because one.ngp is the third file SetUp writes.
        EXPECT_TRUE(ReadBytes(Path("x/04-one.bin")) == Pattern(3000, 3));
        // One byte more than the 76799 given: the extracted file holds the block as it was stored,
        // padding included.
        EXPECT_EQ(ReadBytes(Path("x/01-splash.bin")).size(), 76800u);

        const RunResult rebuilt = Rebuild(p.path, "x", "again.gba");
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        // The rebuild was given no titles, flags or machine options, so equal bytes mean that the
        // manifest and the files carry all of them, even the titles that are no UTF-8.
        EXPECT_TRUE(ReadBytes(Path("again.gba")) == ReadBytes(Path("orig.gba")));
    }
}

// With no emulator image to measure by, the boundary between image and splash is unknown, so both
// come out as one file that the rebuild puts back whole.
TEST_F(ExtractTest, WithoutTheEmulatorImageTheLeadingBlockRebuildsTheSameBytes) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "orig.gba", "--splash", "splash.bin", "--bios1",
                                        "bios1.bin", "one.ngp", "three.ngp"})
                  .status,
              0);
    std::filesystem::create_directory(Path("elsewhere"));
    // Run from a folder without pellicor.gba; the relative x therefore lands in elsewhere/x.
    const RunResult extracted =
        RunProgramIn(PellicorBuild(), {"--extract", "x", Path("orig.gba")}, Path("elsewhere"));
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    // There is no splash file in the list: its bytes are inside 00-leading-block.bin, and the
    // numbering goes on with the BIOS image at 01.
    EXPECT_EQ(ListFolder(Path("elsewhere/x")),
              (std::vector<std::string>{"00-leading-block.bin", "01-bios1.bin", "02-one.bin",
                                        "03-three.bin", "manifest.json"}));
    const RunResult rebuilt = Rebuild(PellicorBuild(), "elsewhere/x", "again.gba");
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_TRUE(ReadBytes(Path("again.gba")) == ReadBytes(Path("orig.gba")));
}

TEST_F(ExtractTest, FilesThatAreThereAreReplacedOnlyWhenAskedTo) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "orig.gba", "one.ngp", "three.ngp"}).status, 0);
    std::filesystem::create_directory(Path("x"));
    // The name must be exactly what extraction would choose: the emulator image is 00, one.ngp is
    // 01 and three.ngp is 02.
    WriteFile(Path("x/02-three.bin"), "mine");
    WriteFile(Path("x/manifest.json"), "mine too");
    RunResult run = RunHere(PellicorBuild(), {"--extract", "x", "orig.gba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pellicor-build: error: 'x/02-three.bin' is there already: nothing was written "
              "(--force replaces it)\n"
              "pellicor-build: error: 'x/manifest.json' is there already: nothing was written "
              "(--force replaces it)\n");
    // Files 00 and 01 were free to write and are still missing, so the names are all checked
    // before the first file is written.
    EXPECT_EQ(ListFolder(Path("x")), (std::vector<std::string>{"02-three.bin", "manifest.json"}));
    EXPECT_EQ(ReadText(Path("x/02-three.bin")), "mine");

    run = RunHere(PellicorBuild(), {"--extract", "x", "--force", "orig.gba"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The fifth pattern, 77 bytes long, and three zero bytes that fill the block up to 80.
    EXPECT_TRUE(ReadBytes(Path("x/02-three.bin")) == Concat({Pattern(77, 5), Bytes(3, 0)}));
    EXPECT_EQ(ReadText(Path("x/manifest.json")),
              RunHere(PellicorBuild(), {"--list", "orig.gba", "--json", "--verify"}).out);
}

TEST_F(ExtractTest, FailuresAndTheirMessages) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "orig.gba", "one.ngp"}).status, 0);
    // A plain file where --extract expects a folder.
    WriteFile(Path("plain"), "a file");
    const struct {
        std::string program;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {QuenmarkBuild(),
         {"--extract", "x", "orig.gba"},
         "quenmark-build: error: 'orig.gba': this is a Pellicor compilation: use pellicor-build "
         "--extract\n"},
        {PellicorBuild(),
         {"--extract", "no/such/x", "orig.gba"},
         "pellicor-build: error: can't make the folder 'no/such/x': No such file or directory\n"},
        {PellicorBuild(),
         {"--extract", "plain", "orig.gba"},
         "pellicor-build: error: can't write into 'plain': Not a directory\n"},
        {PellicorBuild(),
         {"--extract", "x", "none.gba"},
         "pellicor-build: error: can't open 'none.gba': No such file or directory\n"},
        {PellicorBuild(),
         {"--extract", "x", "--emulator", "one.ngp", "orig.gba"},
         "pellicor-build: error: 'orig.gba': no entry starts where the emulator image 'one.ngp' "
         "ends (at 0x00000bb8), nor behind a splash there: it was not built with that image\n"},
    };
    // Each case must leave standard output empty and make no folder x, even where x is the folder
    // asked for: the input is checked before the folder is made. In the last case 0x00000bb8 is
    // 3000, the length of the game passed off as the emulator image.
    for (const auto& c : cases) {
        const RunResult run = RunHere(c.program, c.args);
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(Exists(Path("x")));
    }
}

TEST_F(ExtractTest, ListTakesTheEmulatorImageNamedOrWarnsOfTheOneInTheFolder) {
    std::filesystem::create_directory(Path("sub"));
    WriteFile(Path("sub/emu.gba"), Pattern(2000, 10));
    ASSERT_EQ(
        RunHere(PellicorBuild(), {"-o", "orig.gba", "--emulator", "sub/emu.gba", "one.ngp"}).status,
        0);
    // The entry starts at 0x7d0, which is 2000, the length of the image in sub. Its 3064 bytes are
    // 64 more than the game's 3000.
    const std::string entry =
        "0x000007d0  game                3064  flags=-                     follow=0      bios=0  "
        "title=\"one\"\n";
    RunResult run = RunHere(PellicorBuild(), {"--list", "orig.gba", "--emulator", "sub/emu.gba"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "0x00000000  emulator image      2000\n" + entry);

    // pellicor.gba in this folder is another image: the headers say where the entries start.
    run = RunHere(PellicorBuild(), {"--list", "orig.gba"});
    // An image that is merely found in the folder and does not fit costs a warning, not the
    // listing.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "pellicor-build: warning: 'pellicor.gba' in this folder is not the emulator image "
              "'orig.gba' starts with; its entries were found by their headers (name the image "
              "with --emulator)\n");
    // The same 2000 bytes as before, now called a leading block because no matching image vouches
    // for what they are.
    EXPECT_EQ(run.out, "0x00000000  leading block       2000\n" + entry);

    // An image named by --emulator is binding: a mismatch is an error, with no falling back on the
    // headers. The 1001 bytes of pellicor.gba are rounded up to 1004, the 0x3ec of the message.
    run = RunHere(PellicorBuild(), {"--list", "orig.gba", "--emulator", "pellicor.gba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "pellicor-build: error: 'orig.gba': no entry starts where the emulator image "
              "'pellicor.gba' ends (at 0x000003ec), nor behind a splash there: it was not built "
              "with that image\n");
}

}  // namespace
}  // namespace cli_test
