// The built programs end to end: builds, per-game options, settings, --each, --list, failures.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "core/builder.h"
#include "core/compilation_reader.h"
#include "core/settings_memory.h"
#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

using Modify = std::function<void(core::RomEntry&)>;

class ProgramsTest : public ProgramTest {
  protected:
    // The lengths and the order of this list matter to the tests below. They compare pellicor.gba
    // with Pattern(1001, 1) and one.ngp with Pattern(3000, 3), where the second number matches the
    // file's place in the list. The listing test also counts on 1001 bytes being padded to 1004
    // and 76799 to the 76800 of a splash.
    void SetUp() override {
        ProgramTest::SetUp();
        // Made-up stand-ins: lengths that need padding, contents that tell the files apart.
        WriteStandIns({{"pellicor.gba", 1001},
                       {"quenmark.gba", 998},
                       {"one.ngp", 3000},
                       {"Two (Japan).gg", 513},
                       {"three.ngp", 77},
                       {"bios1.bin", 1026},
                       {"bios2.bin", 1024},
                       {"splash.bin", 76799}});
    }

    // What the core itself writes for these inputs, as the window would call it.
    Bytes Expected(const core::BuildProfile& profile, const std::vector<std::string>& games,
                   std::string splash, std::string bios1, std::string bios2, bool biosGames,
                   const std::vector<Modify>& modify = {}) {
        // Freshly made and without remembered settings, so that each entry starts from the
        // defaults the core gives a game. A difference from those defaults can then come only from
        // modify.
        const core::SettingsMemory memory;
        const auto directory = std::make_shared<const std::string>(dir());
        std::vector<core::RomEntry> entries;
        for (std::size_t i = 0; i < games.size(); ++i) {
            // Games are names within dir(), as the program is given them, while the callers pass
            // the splash and BIOS images as full paths or as empty strings for none.
            auto entry = core::MakeRomEntry(directory, games[i], memory);
            EXPECT_TRUE(entry.has_value()) << games[i];
            // The EXPECT above only records the failure and goes on, so this return keeps the
            // empty optional from being dereferenced. The caller then gets no bytes.
            if (!entry) {
                return {};
            }
            // modify goes by the place of the game and may be shorter than games, or hold empty
            // functions. With {pal} and one game, only entry 0 is changed, and with the default
            // empty list none is.
            if (i < modify.size() && modify[i]) {
                modify[i](*entry);
            }
            entries.push_back(std::move(*entry));
        }
        // The pointers are taken in a second loop, once entries has its final size. Taken while
        // entries was still growing, they would dangle as soon as a push_back moved the vector to
        // new storage.
        std::vector<const core::RomEntry*> pointers;
        for (const auto& entry : entries) {
            pointers.push_back(&entry);
        }
        const std::string output = Path("expected.out");
        // This settings file is never created, and the check after the build shows that building
        // with it does not write it either.
        const core::SettingsFile settings(Path("never-written.ini"));
        const bool built =
            core::BuildCompilation(profile, output, splash, bios1, bios2, pointers, false,
                                   biosGames, settings, [](const core::BuildMessage&) {})
                .written;
        EXPECT_TRUE(built);
        EXPECT_FALSE(Exists(settings.path()));
        Bytes bytes = ReadBytes(output);
        // Removed once its bytes are read, so that the reference file is not left among the test's
        // own files, where a later look at the folder would find it.
        std::filesystem::remove(output);
        return bytes;
    }

    // Gives the headers in the order the blocks are read, leaving out the blocks that are not
    // entries. A failed read is recorded as a test failure but does not stop the test, so callers
    // assert the number of headers before they index into them.
    std::vector<core::EntryHeader> Headers(const std::string& name) {
        std::vector<core::EntryHeader> headers;
        const core::ReadResult read =
            core::ReadCompilationFile(Path(name), {core::kPellicorProfile.entryMagic, std::nullopt},
                                      [&](const core::Block& block) {
                                          if (core::IsEntry(block.kind)) {
                                              headers.push_back(block.header);
                                          }
                                          return true;
                                      });
        EXPECT_TRUE(read.ok()) << static_cast<int>(read.problem);
        return headers;
    }

    // Builds the line from the size of the file on disk, so the file must exist when this is
    // called. Whole KiB are rounded down: a file of 4068 bytes gives "3 KiB". BIOS images and the
    // empty slot count as entries, so entries can be more than the number of games.
    std::string Summary(const std::string& name, int entries) {
        const auto size = std::filesystem::file_size(Path(name));
        return name + ": " + std::to_string(entries) + (entries == 1 ? " entry, " : " entries, ") +
               std::to_string(size / 1024) + " KiB\n";
    }
};

TEST_F(ProgramsTest, BuildEqualsTheCoresBytesInEveryProfile) {
    WriteFurtherEmulatorImages();
    for (const ProfileProgram& p : EveryProfileProgram()) {
        // This is not a compilation, so --force is needed to replace it. Writing it anew for each
        // program also keeps the output of the previous profile from being taken for that of this
        // one.
        WriteFile(Path("out.gba"), "an older file, to be replaced");
        // The images are named in three ways on purpose: as a separate argument, joined with '=',
        // and by a full path. All of them must lead to the same bytes.
        const RunResult run =
            RunHere(p.path, {"-o", "out.gba", "--force", "--splash", "splash.bin",
                             "--bios1=bios1.bin", "--bios2", Path("bios2.bin"), "--bios-games",
                             "one.ngp", "Two (Japan).gg", "three.ngp"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // Six entries come from three games, two BIOS images and the empty slot that --bios-games
        // adds.
        EXPECT_EQ(run.out, Summary("out.gba", 6));
        const Bytes expected =
            Expected(*p.profile, {"one.ngp", "Two (Japan).gg", "three.ngp"}, Path("splash.bin"),
                     Path("bios1.bin"), Path("bios2.bin"), true);
        // Expected returns nothing when an entry can't be made. Stopping here keeps an empty
        // output from passing as equal to an empty reference.
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(ReadBytes(Path("out.gba")) == expected) << p.profile->windowTitle;
    }
}

// The same file is given three times, so the differences between the headers can come only from
// the options in front of each. The second has none and shows that nothing carries over from the
// first.
TEST_F(ProgramsTest, PerGameOptionsReachTheHeadersOfTheirGameOnly) {
    const RunResult run = RunHere(
        PellicorBuild(), {"-o", "out.gba", "--title", "Premi\xC3\xA8re", "--pal", "--machine",
                          "sms2", "--follow-mem", "--follow-value=77", "Two (Japan).gg",
                          "Two (Japan).gg", "--machine=sms", "--title=", "Two (Japan).gg"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto headers = Headers("out.gba");
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].title, "Premi\xC3\xA8re");
    EXPECT_EQ(headers[0].flags, core::FLAG_PAL | core::FLAG_SMS2 | core::FLAG_FOLLOWMEM);
    EXPECT_EQ(headers[0].followValue, 77);
    // The defaults, as the window gives them: title from the name, machine from ".gg".
    EXPECT_EQ(headers[1].title, "Two");
    EXPECT_EQ(headers[1].flags, core::FLAG_GAMEGEAR);
    EXPECT_EQ(headers[1].followValue, 0);
    // "--title=" asks for an empty title and is not the same as giving no title, which would have
    // given "Two". Likewise "--machine=sms" clears the Game Gear flag that the name's ".gg" would
    // have set, which leaves no flags at all.
    EXPECT_EQ(headers[2].title, "");
    EXPECT_EQ(headers[2].flags, 0u);
}

TEST_F(ProgramsTest, SettingsGiveThePathsAndTheRememberedListAndStayUntouched) {
    // Of the four remembered games two can be used: entry 1 names no folder and entry 2 does not
    // exist. The empty ggbios leaves the second BIOS to the command line.
    const std::string ini = "[config]\nsavelist=1\nbiosgames=1\nsmsbios=" + Path("bios1.bin") +
                            "\nggbios=\nsplashfile=" + Path("splash.bin") + "\nlastdir=/x\n" +
                            "[romlist]\ncount=4\n0=" + Path("one.ngp") +
                            "\n1=three.ngp\n2=" + Path("missing.ngp") +
                            "\n3=" + Path("Two (Japan).gg") + "\n";
    WriteFile(Path("NGP.ini"), ini);
    const auto before = std::filesystem::last_write_time(Path("NGP.ini"));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // a write would show in the time

    // The remembered games come first; the command line adds one and a second BIOS.
    RunResult run = RunHere(PellicorBuild(), {"--settings", "NGP.ini", "-o", "out.gba", "--bios2",
                                              "bios2.bin", "three.ngp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "pellicor-build: warning: 'three.ngp' is not found here: it names no folder (a "
              "game the settings remember, left out)\n"
              "pellicor-build: warning: can't open '" +
                  Path("missing.ngp") +
                  "': No such file or directory (a game the settings remember, left out)\n");
    // three.ngp is in the build although the warning above left it out. The remembered one is
    // refused for having no folder, while the same bare name on the command line is found in the
    // folder the program runs in, and it comes after the remembered games.
    EXPECT_TRUE(ReadBytes(Path("out.gba")) ==
                Expected(core::kPellicorProfile, {"one.ngp", "Two (Japan).gg", "three.ngp"},
                         Path("splash.bin"), Path("bios1.bin"), Path("bios2.bin"), true));

    // No GAME is needed; an empty path on the command line takes the settings' one away.
    run = RunHere(PellicorBuild(), {"--settings=NGP.ini", "-o", "out.gba", "--splash="});
    // The second run replaces out.gba without --force, since what is there is a compilation the
    // same program wrote. --bios2 is not repeated, so only the BIOS image of the settings is left.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadBytes(Path("out.gba")) == Expected(core::kPellicorProfile,
                                                       {"one.ngp", "Two (Japan).gg"}, "",
                                                       Path("bios1.bin"), "", true));

    // Checked after both runs, by time and by bytes: the time alone would show a rewrite with the
    // same contents, and the bytes show a change whatever the clock says.
    EXPECT_EQ(std::filesystem::last_write_time(Path("NGP.ini")), before);
    EXPECT_TRUE(ReadBytes(Path("NGP.ini")) == ToBytes(ini));
    EXPECT_FALSE(Exists(Path("expected.out")));
}

TEST_F(ProgramsTest, SettingsWithoutARememberedListNeedAGame) {
    // The list holds a game that could be used, but savelist=0 means that it is not remembered, so
    // the run is left without a game.
    WriteFile(Path("NGP.ini"), "[config]\nsavelist=0\n[romlist]\ncount=1\n0=" + Path("one.ngp"));
    RunResult run = RunHere(PellicorBuild(), {"--settings", "NGP.ini", "-o", "out.gba"});
    // Status 2 is for a command line that can't be carried out as typed, and status 1, as in the
    // next run, for a file that fails. Only the start of the message is compared here.
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(
        run.err.starts_with("pellicor-build: error: no GAME given, and 'NGP.ini' remembers none\n"))
        << run.err;
    EXPECT_FALSE(Exists(Path("out.gba")));

    // A settings file named on the command line must open. The run fails even though one.ngp alone
    // would be enough for a build.
    run = RunHere(PellicorBuild(), {"--settings", "nowhere.ini", "-o", "out.gba", "one.ngp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pellicor-build: error: can't open 'nowhere.ini': No such file or directory\n");
}

TEST_F(ProgramsTest, EachGameGetsItsOwnCompilation) {
    std::filesystem::create_directory(Path("out"));
    WriteFile(Path("out/one.gba"), "an older file, to be replaced");
    // --bios1 applies to the whole run, so each output holds the BIOS image and its game, two
    // entries. --pal stands after one.ngp and so belongs to the second game alone.
    const RunResult run = RunHere(
        PellicorBuild(),
        {"--each", "out", "--force", "--bios1", "bios1.bin", "one.ngp", "--pal", "Two (Japan).gg"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              Summary(Native("out/one.gba"), 2) + Summary(Native("out/Two (Japan).gba"), 2));
    EXPECT_TRUE(ReadBytes(Path("out/one.gba")) ==
                Expected(core::kPellicorProfile, {"one.ngp"}, "", Path("bios1.bin"), "", false));
    // Each output of --each is a compilation of its own, so the second game of the command line is
    // game 0 of its reference, and pal goes first in the list of changes.
    const Modify pal = [](core::RomEntry& entry) { entry.flags |= core::FLAG_PAL; };
    EXPECT_TRUE(ReadBytes(Path("out/Two (Japan).gba")) ==
                Expected(core::kPellicorProfile, {"Two (Japan).gg"}, "", Path("bios1.bin"), "",
                         false, {pal}));
}

// A build of --each that fails does not stop the others; each failure is told and the status
// says that not all were written.
TEST_F(ProgramsTest, EachGoesOnAfterAFailedBuild) {
    // The game whose output can't be written is given first, so the two files after it show that
    // the run went on.
    std::filesystem::create_directory(Path("out"));
    WriteFile(Path("out/one.gba"), "read-only");
    // The mode is taken from the file and not from the folder. --force replaces an older file but
    // does not override its write protection: the run must report it and leave its contents alone.
    ASSERT_EQ(chmod(Path("out/one.gba").c_str(), 0444), 0);
    const RunResult run = RunHere(
        PellicorBuild(), {"--each", "out", "--force", "one.ngp", "Two (Japan).gg", "three.ngp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pellicor-build: error: can't write '" + Native("out/one.gba") +
                           "': Permission denied\n"
                           "pellicor-build: error: 1 of 3 compilations were not written\n");
    EXPECT_EQ(run.out,
              Summary(Native("out/Two (Japan).gba"), 1) + Summary(Native("out/three.gba"), 1));
    EXPECT_EQ(ReadText(Path("out/one.gba")), "read-only");
    EXPECT_TRUE(ReadBytes(Path("out/three.gba")) ==
                Expected(core::kPellicorProfile, {"three.ngp"}, "", "", "", false));
}

TEST_F(ProgramsTest, TheSameGameGivenTwiceIsWarnedOfAndBuilt) {
    // The same length and pattern as one.ngp under another name, so the two are the same game by
    // contents and not by name.
    WriteFile(Path("copy.ngp"), Pattern(3000, 3));
    const core::SettingsMemory memory;
    const auto entry =
        core::MakeRomEntry(std::make_shared<const std::string>(dir()), "one.ngp", memory);
    ASSERT_TRUE(entry);
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "%08x", entry->checksum);
    const std::string same =
        std::string(" (checksum ") + checksum + ", 3000 bytes); both are built in\n";
    // The cases are one name given twice, two names with the same contents, and two different
    // games, which must draw no warning. A repeated game is still built in, so the first case has
    // three entries.
    const struct {
        std::vector<std::string> games;
        std::string err;
        int entries;
    } cases[] = {
        {{"one.ngp", "three.ngp", "one.ngp"},
         "pellicor-build: warning: 'one.ngp' is given twice" + same,
         3},
        {{"one.ngp", "copy.ngp"},
         "pellicor-build: warning: 'one.ngp' and 'copy.ngp' are the same game" + same,
         2},
        {{"one.ngp", "three.ngp"}, "", 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-o", "out.gba"};
        args.insert(args.end(), c.games.begin(), c.games.end());
        const RunResult run = RunHere(PellicorBuild(), args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, Summary("out.gba", c.entries));
    }
}

TEST_F(ProgramsTest, EachRefusesClashesBeforeBuildingAnything) {
    WriteFile(Path("one.gg"), Pattern(100, 9));
    WriteFile(Path("pellicor.ngp"), Pattern(100, 10));
    WriteFile(Path("game.gba"), Pattern(100, 11));
    std::filesystem::create_directory(Path("out"));
    // The cases are two games with one output name, an output that is the emulator image, an
    // output that is the game itself reached by a full path, and a target folder that is missing
    // or is a file. Where three.ngp is given it comes first, so a check made only at the turn of
    // each game would already have written three.gba.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--each", "out", "three.ngp", "one.ngp", "one.gg"},
         "pellicor-build: error: 'one.ngp' and 'one.gg' would both be written to '" +
             Native("out/one.gba") + "'\n"},
        {{"--each", ".", "three.ngp", "pellicor.ngp"},
         "pellicor-build: error: '" + Native("./pellicor.gba") +
             "' would replace 'pellicor.gba', a file of this "
             "build\n"},
        {{"--each", dir(), "game.gba"},
         "pellicor-build: error: '" + Path("game.gba") +
             "' would replace 'game.gba', a file of this build\n"},
        {{"--each", "nowhere", "three.ngp"},
         "pellicor-build: error: can't write into 'nowhere': No such file or directory\n"},
        {{"--each", "game.gba", "three.ngp"},
         "pellicor-build: error: can't write into 'game.gba': Not a directory\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunHere(PellicorBuild(), c.args);
        EXPECT_EQ(run.status, 1) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        // The first case would have put three.gba into out and the second into the test's folder
        // itself, so both places are looked at.
        EXPECT_FALSE(Exists(Path("out/three.gba")));
        EXPECT_FALSE(Exists(Path("three.gba")));
    }
    EXPECT_TRUE(ReadBytes(Path("pellicor.gba")) == Pattern(1001, 1));
    EXPECT_TRUE(ReadBytes(Path("game.gba")) == Pattern(100, 11));
}

TEST_F(ProgramsTest, ListReadsBackABuild) {
    ASSERT_EQ(RunHere(PellicorBuild(),
                      {"-o", "out.gba", "--splash", "splash.bin", "--bios2", "bios2.bin",
                       "--bios-games", "--title", "Say \"hi\"", "--follow-value", "5", "one.ngp"})
                  .status,
              0);
    const RunResult run = RunHere(PellicorBuild(), {"--list", "out.gba"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Each offset is the sum of the lengths before it. The image of 1001 bytes is padded to 1004,
    // or 0x3ec, and the splash ends at 1004 + 76800 = 77804, or 0x12fec. Each entry has a header
    // of 64 bytes: the BIOS takes 64 + 1024 = 1088 and the game 64 + 3000 = 3064, which puts the
    // empty slot at 81956, or 0x14024.
    const std::string expected =
        "0x00000000  emulator image      1004\n"
        "0x000003ec  splash             76800\n"
        "0x00012fec  BIOS                1088  flags=gamegear              follow=0      bios=1  "
        "title=\"\"\n"
        "0x0001342c  game                3064  flags=-                     follow=5      bios=0  "
        "title=\"Say \\\"hi\\\"\"\n"
        "0x00014024  empty slot         16448  flags=-                     follow=0      bios=0  "
        "title=\"-- Empty --\"\n";
    EXPECT_EQ(run.out, expected);

    // Without the emulator image in the folder, the leading block cannot be split.
    std::filesystem::create_directory(Path("elsewhere"));
    // Run from a folder without pellicor.gba, the program can't tell where the image ends and the
    // splash begins. It reports both as one block of 1004 + 76800 = 77804 bytes, and the entries
    // keep their offsets.
    const RunResult away =
        RunProgramIn(PellicorBuild(), {"--list", Path("out.gba")}, Path("elsewhere"));
    EXPECT_EQ(away.status, 0) << away.err;
    EXPECT_TRUE(
        away.out.starts_with("0x00000000  leading block      77804\n"
                             "0x00012fec  BIOS"))
        << away.out;
}

TEST_F(ProgramsTest, ListRefusesWhatIsNoCompilationOfItsProfile) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "out.gba", "one.ngp", "three.ngp"}).status, 0);
    Bytes cut = ReadBytes(Path("out.gba"));
    // Ten bytes less leaves the headers in place but makes the last entry reach past the end of
    // the file. This is told apart from random.bin, where no entry is found at all.
    cut.resize(cut.size() - 10);
    WriteFile(Path("cut.gba"), cut);
    WriteFile(Path("random.bin"), Pattern(200000, 12));
    // Each kind of refusal has its own message: a cut file, a file with no entries, a compilation
    // of the other program, and names that can't be opened as a regular file.
    const struct {
        std::string program;
        std::string file;
        std::string err;
    } cases[] = {
        {PellicorBuild(), "cut.gba",
         "pellicor-build: error: 'cut.gba': not a complete compilation: no chain of entries "
         "reaches the end of the file (it may be cut short, or have bytes after its end)\n"},
        {PellicorBuild(), "random.bin",
         "pellicor-build: error: 'random.bin': not a compilation of this program: it holds no "
         "entry of its kind\n"},
        {QuenmarkBuild(), "out.gba",
         "quenmark-build: error: 'out.gba': this is a Pellicor compilation: use pellicor-build "
         "--list\n"},
        {PellicorBuild(), "none.gba",
         "pellicor-build: error: can't open 'none.gba': No such file or directory\n"},
        {PellicorBuild(), ".", "pellicor-build: error: can't open '.': Is a directory\n"},
        {PellicorBuild(), "/dev/null",
         "pellicor-build: error: can't open '/dev/null': Not a regular file\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunHere(c.program, {"--list", c.file});
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(ProgramsTest, FailuresAndTheirMessages) {
    // Not a compilation, so any run that got as far as writing would show in its contents, which
    // are compared after every case.
    WriteFile(Path("taken.gba"), "keep me");
    // A wrong command line gives status 2 and a hint about --help, while a file that can't be used
    // gives status 1. With two missing games both are reported. An --emulator that does not exist
    // is an error even though pellicor.gba is there to fall back on.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;  // the whole of standard error, or its start when ending in "..."
        bool removeEmulator = false;
    } cases[] = {
        {{"-o", "taken.gba", "one.ngp"},
         1,
         "pellicor-build: error: can't open 'pellicor.gba': No such file or directory\n",
         true},
        {{"-o", "taken.gba", "--emulator", "other.gba", "one.ngp"},
         1,
         "pellicor-build: error: can't open 'other.gba': No such file or directory\n"},
        {{"-o", "taken.gba", "one.ngp", "nothere.ngp", "gone.ngp"},
         1,
         "pellicor-build: error: can't open 'nothere.ngp': No such file or directory\n"
         "pellicor-build: error: can't open 'gone.ngp': No such file or directory\n"},
        {{"-o", "taken.gba", "."}, 1, "pellicor-build: error: can't open '.': Is a directory\n"},
        {{"-o", "no/such/folder/out.gba", "one.ngp"},
         1,
         "pellicor-build: error: can't write 'no/such/folder/out.gba': No such file or "
         "directory\n"},
        {{"-o", "one.ngp", "one.ngp"},
         1,
         "pellicor-build: error: won't write 'one.ngp': that file is in use by this build\n"},
        {{"-o", "taken.gba", "--frobnicate", "one.ngp"},
         2,
         "pellicor-build: error: unknown option --frobnicate\n"
         "Try 'pellicor-build --help' for more.\n"},
        {{"-o", "taken.gba"},
         2,
         "pellicor-build: error: no GAME given\nTry 'pellicor-build --help' for more.\n"},
    };
    for (const auto& c : cases) {
        if (c.removeEmulator) {
            std::filesystem::rename(Path("pellicor.gba"), Path("aside"));
        }
        const RunResult run = RunHere(PellicorBuild(), c.args);
        // Put back right after the run, before anything is checked, because the later cases need
        // the emulator image to reach the failure they are about.
        if (c.removeEmulator) {
            std::filesystem::rename(Path("aside"), Path("pellicor.gba"));
        }
        EXPECT_EQ(run.status, c.status) << c.err;
        if (c.err.ends_with("...")) {
            EXPECT_TRUE(run.err.starts_with(c.err.substr(0, c.err.size() - 3))) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        } else {
            EXPECT_EQ(run.err, c.err);
        }
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(ReadBytes(Path("taken.gba")) == ToBytes("keep me"));
        EXPECT_TRUE(ReadBytes(Path("one.ngp")) == Pattern(3000, 3));
    }
}

// A program started without standard streams must not let a file it opens take their place (a
// warning would be written into the compilation), and one over a file-size limit must fail the
// write instead of dying of SIGXFSZ.
TEST_F(ProgramsTest, StartedWithoutStandardStreamsOrOverAFileSizeLimit) {
#if defined(_WIN32)
    GTEST_SKIP() << "closed descriptors and file-size limits are played with POSIX calls";
#elif defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "Node starts a program with its standard streams open and no file-size limit";
#else
    // POSIX gives a newly opened file the lowest free descriptor. With 0, 1 and 2 closed, the
    // first files a program opens would become its standard streams unless it fills those places
    // beforehand.
    const auto closeStreams = [] {
        close(0);
        close(1);
        close(2);
    };
    // A settings file whose splash is missing, and a game given twice: warnings before the
    // build and after it.
    WriteFile(Path("NGP.ini"), "[config]\nsplashfile=" + Path("missing.raw") + "\n");
    for (const std::string* program : {&PellicorBuild(), &QuenmarkBuild()}) {
        // The other program's compilations, which this one keeps.
        std::filesystem::remove(Path("open.gba"));
        std::filesystem::remove(Path("closed.gba"));
        const std::vector<std::string> args = {"--settings", "NGP.ini", "one.ngp", "one.ngp"};
        const auto with = [&](const char* output) {
            std::vector<std::string> all = {"-o", output};
            all.insert(all.end(), args.begin(), args.end());
            return all;
        };
        // The run with its streams open is the reference. Any warning that strayed into the output
        // of the other run would make the two files differ.
        ASSERT_EQ(RunHere(*program, with("open.gba")).status, 0);
        EXPECT_EQ(RunProgramIn(*program, with("closed.gba"), dir(), closeStreams).status, 0);
        EXPECT_TRUE(ReadBytes(Path("closed.gba")) == ReadBytes(Path("open.gba"))) << *program;
    }

    WriteFile(Path("taken.gba"), "keep me");
    const auto limitFileSize = [] {
        // The compilation would be 1004 + 64 + 3000 = 4068 bytes, so the limit is reached while it
        // is being written. Going over it raises SIGXFSZ, which ends a process by default; a
        // process that ignores the signal gets the error EFBIG instead, whose text is "File too
        // large".
        const rlimit limit{2048, 2048};  // less than the compilation of one.ngp
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const RunResult run = RunProgramIn(PellicorBuild(), {"-o", "taken.gba", "--force", "one.ngp"},
                                       dir(), limitFileSize);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pellicor-build: error: can't write 'taken.gba': File too large\n");
    EXPECT_TRUE(ReadBytes(Path("taken.gba")) == ToBytes("keep me"));
    // The complete contents of the folder, so a temporary file left by the failed write would
    // show. A file added anywhere earlier in this test or in SetUp must be added here too.
    EXPECT_EQ(ListFolder(dir()),
              (std::vector<std::string>{"NGP.ini", "Two (Japan).gg", "bios1.bin", "bios2.bin",
                                        "closed.gba", "one.ngp", "open.gba", "pellicor.gba",
                                        "quenmark.gba", "splash.bin", "taken.gba", "three.ngp"}));
#endif
}

// Each game is held open from the moment it is measured until it is copied while the limit on
// open files allows; the games beyond it are opened again when they are copied, and the
// compilation is the same.
TEST_F(ProgramsTest, MoreGamesThanTheProcessMayHoldOpenAreAllBuilt) {
#ifdef _WIN32
    GTEST_SKIP() << "the limit on open files is set with POSIX calls";
#elif defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "Node starts a program without the limit on open files a test sets";
#else
    std::vector<std::string> games;
    for (int i = 0; i < 300; ++i) {
        games.push_back("g" + std::to_string(i) + ".ngp");
        // The pattern number wraps at 256, so games 0 and 256 share one, but their lengths are 100
        // and 356. No two games are equal, and no warning of a repeated game disturbs the empty
        // standard error expected below.
        WriteFile(Path(games.back()),
                  Pattern(100 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i)));
    }
    const auto fewFiles = [] {
        // Well below the 300 games, so they can't all be held open at once and the path that opens
        // a game again must be taken.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_NOFILE, &limit);
    };
    std::vector<std::string> args = {"-o", "few.gba"};
    args.insert(args.end(), games.begin(), games.end());
    const RunResult run = RunProgramIn(PellicorBuild(), args, dir(), fewFiles);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The reference is built by the core in the test's own process. Equal bytes show that the
    // games opened a second time kept both their place and their contents.
    EXPECT_TRUE(ReadBytes(Path("few.gba")) ==
                Expected(core::kPellicorProfile, games, "", "", "", false));
#endif
}

// A file named on the command line that cannot be used is an error, all of them are told at
// once, and nothing is built: the window would have left them out with a warning.
TEST_F(ProgramsTest, EveryFileOfTheCommandLineMustBeUsable) {
    WriteFile(Path("out.gba"), "an older file");
    std::filesystem::create_directory(Path("folder"));
    WriteFile(Path("huge.ngp"), Bytes{});
    // 2 GiB, which is 2147483648 bytes. The shift is done in uintmax_t because the value does not
    // fit a 32-bit int.
    std::filesystem::resize_file(Path("huge.ngp"), std::uintmax_t{1} << 31);  // sparse
    // The second case puts a bad file in four places at once and fixes the order in which they are
    // reported: splash, first BIOS, second BIOS, then games. The size limit holds for a BIOS image
    // as well as for a game.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-o", "out.gba", "--splash", "bios1.bin", "one.ngp"},
         "pellicor-build: error: 'bios1.bin' is 1026 bytes long, not a splash screen of 76800\n"},
        {{"-o", "out.gba", "--splash", "none.bin", "--bios1", "none1", "--bios2", "folder",
          "one.ngp", "huge.ngp"},
         "pellicor-build: error: can't open 'none.bin': No such file or directory\n"
         "pellicor-build: error: can't open 'none1': No such file or directory\n"
         "pellicor-build: error: can't open 'folder': Is a directory\n"
         "pellicor-build: error: can't open 'huge.ngp': File too large\n"},
        {{"-o", "out.gba", "--bios1", "huge.ngp", "one.ngp"},
         "pellicor-build: error: can't open 'huge.ngp': File too large\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = RunHere(PellicorBuild(), c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(ReadBytes(Path("out.gba")) == ToBytes("an older file"));
    }
}

// The splash and BIOS paths of a settings file are the window's: what it would leave out is
// left out with a one-line warning, and the build goes on.
TEST_F(ProgramsTest, FilesOfTheSettingsThatCannotBeUsedAreLeftOutWithAWarning) {
    // All three paths name a folder, so each is looked at and fails on its own account: one for
    // its length, two for being missing. The one entry in the summary is the game, since without
    // biosgames there is no empty slot.
    WriteFile(Path("NGP.ini"), "[config]\nsplashfile=" + Path("bios1.bin") + "\nsmsbios=" +
                                   Path("none1") + "\nggbios=" + Path("none2") + "\n");
    const RunResult run =
        RunHere(PellicorBuild(), {"--settings", "NGP.ini", "-o", "out.gba", "one.ngp"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "pellicor-build: warning: '" + Path("bios1.bin") +
                  "' is 1026 bytes long, not a splash screen of 76800 (the splash of the "
                  "settings, left out)\n"
                  "pellicor-build: warning: can't open '" +
                  Path("none1") +
                  "': No such file or directory (a BIOS image of the settings, left out)\n"
                  "pellicor-build: warning: can't open '" +
                  Path("none2") +
                  "': No such file or directory (a BIOS image of the settings, left out)\n");
    EXPECT_EQ(run.out, Summary("out.gba", 1));
    EXPECT_TRUE(ReadBytes(Path("out.gba")) ==
                Expected(core::kPellicorProfile, {"one.ngp"}, "", "", "", false));

    // A BIOS path without a folder is no BIOS image to the window, which still adds the empty
    // slot for it; the command line says so.
    WriteFile(Path("NGP.ini"), "[config]\nbiosgames=1\nsmsbios=bios1.bin\n");
    const RunResult bare =
        RunHere(PellicorBuild(), {"--settings", "NGP.ini", "-o", "out.gba", "one.ngp"});
    EXPECT_EQ(bare.status, 0);
    EXPECT_EQ(bare.err,
              "pellicor-build: warning: 'bios1.bin' names no folder (a BIOS image of the "
              "settings, left out)\n");
    const RunResult list = RunHere(PellicorBuild(), {"--list", "out.gba", "--json"});
    EXPECT_EQ(list.status, 0) << list.err;
    // The search text has no closing quote, so it finds every kind that begins with "bios".
    EXPECT_EQ(list.out.find("\"kind\": \"bios"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("-- Empty --"), std::string::npos) << list.out;
}

TEST_F(ProgramsTest, ACompilationBeyondTheCartridgeIsWrittenWithAWarning) {
    // Sparse, so the fixture costs no disk and little time.
    const std::string big = Path("big.ngp");
    WriteFile(big, Bytes{});
    // 33 MiB is just over the 32 MiB that the warning names, and being over it is no error: the
    // file is written and the status is 0.
    std::filesystem::resize_file(big, 33 << 20);
    const RunResult run = RunHere(PellicorBuild(), {"-o", "out.gba", "big.ngp"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "pellicor-build: warning: 'out.gba' is larger than 32 MiB, the most a GBA "
              "cartridge can address\n");
    // The sum is 34603008 + 1004 + 64 = 34604076 bytes, or 33793 KiB when rounded down. That is
    // one more than the 33792 KiB of the game alone.
    EXPECT_EQ(run.out, "out.gba: 1 entry, 33793 KiB\n");
}

TEST_F(ProgramsTest, HelpAndVersion) {
    // Help is asked of the other program, so that its own name and its own emulator image must
    // appear in the text instead of those of pellicor-build.
    const RunResult help = RunHere(QuenmarkBuild(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quenmark-build -o OUT")) << help.out;
    EXPECT_NE(help.out.find("quenmark.gba"), std::string::npos);
    const RunResult version = RunHere(PellicorBuild(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("pellicor-build ")) << version.out;
}

}  // namespace
}  // namespace cli_test
