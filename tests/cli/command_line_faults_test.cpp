// The command line's faults, played end to end: names printed on a terminal, a compilation of an
// empty emulator image taken apart and built again, outputs that are kept, modes with their FILE
// anywhere, and a settings file made on another system.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

class CommandLineFaultsTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WriteStandIns({{"pellicor.gba", 1001},
                       {"quenmark.gba", 998},
                       {"one.ngp", 3000},
                       {"two.ngp", 513},
                       {"bios1.bin", 1026},
                       {"splash.bin", 76800}});
    }
};

// A name that would move the text after it on the screen, everywhere; on POSIX also one that
// would send the terminal a command and fake a line of its own.
std::vector<std::pair<std::string, std::string>> HostileNames() {
    std::vector<std::pair<std::string, std::string>> names = {
        {"rlo\xE2\x80\xAEgpj.ngp", "rlo\\xE2\\x80\\xAEgpj.ngp"},
    };
#ifndef _WIN32
    names.emplace_back("esc\x1B]0;t\x07\nout.gba: 9 entries, 1 KiB\n.ngp",
                       "esc\\x1B]0;t\\x07\\x0Aout.gba: 9 entries, 1 KiB\\x0A.ngp");
#endif
    return names;
}

TEST_F(CommandLineFaultsTest, SummariesEscapeTheNamesTheyPrint) {
    for (const auto& [name, shown] : HostileNames()) {
        SCOPED_TRACE(shown);
        const std::string stem = name.substr(0, name.size() - 4);
        const std::string shownStem = shown.substr(0, shown.size() - 4);
        WriteFile(Path(name), Pattern(700, 7));
        std::filesystem::remove_all(Path("out"));
        std::filesystem::create_directory(Path("out"));

        RunResult run = RunHere(PellicorBuild(), {"--each", "out", name});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Native("out/") + shownStem + ".gba: 1 entry, 1 KiB\n");

        run = RunHere(PellicorBuild(),
                      {"-o", Native("out/") + stem + ".gba", "--split", "4M", "one.ngp", name});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Native("out/") + shownStem + "-1.gba: 2 entries, 4 KiB\n  one.ngp\n  " +
                               shown + "\n");

        run = RunHere(PellicorBuild(),
                      {"--extract", Native("out/") + stem, Native("out/") + stem + "-1.gba"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Native("out/") + shownStem + ": 3 files and manifest.json from " +
                               Native("out/") + shownStem + "-1.gba\n");
    }
}

// A compilation built with an empty emulator image has no emulator block; its manifest starts
// with an emulator image of no bytes, and builds the same compilation again.
TEST_F(CommandLineFaultsTest, ACompilationOfAnEmptyEmulatorImageBuildsAgainFromItsManifest) {
    WriteFile(Path("pellicor.gba"), Bytes{});
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::size_t files;  // the emulator image's among them
    } cases[] = {
        {"games only", {"one.ngp", "two.ngp"}, 3},
        {"splash, BIOS and empty slot",
         {"--splash", "splash.bin", "--bios1", "bios1.bin", "--bios-games", "one.ngp"},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Path("x"));
        std::filesystem::remove(Path("again.gba"));
        std::vector<std::string> args = {"-o", "orig.gba"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(RunHere(PellicorBuild(), args).status, 0);

        const RunResult extracted = RunHere(PellicorBuild(), {"--extract", "x", "orig.gba"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        EXPECT_EQ(extracted.out, "x: " + std::to_string(c.files) +
                                     " files and manifest.json from " + "orig.gba\n");
        EXPECT_TRUE(Exists(Path("x/00-emulator.gba")));
        EXPECT_TRUE(ReadBytes(Path("x/00-emulator.gba")).empty());
        const std::string manifest = ReadText(Path("x/manifest.json"));
        EXPECT_NE(manifest.find("{\"kind\": \"emulator_image\", \"file\": \"00-emulator.gba\", "
                                "\"offset\": 0, \"length\": 0"),
                  std::string::npos)
            << manifest;

        // From another folder, whose own emulator image is not empty: the manifest's is used.
        std::filesystem::create_directories(Path("elsewhere"));
        WriteFile(Path("elsewhere/pellicor.gba"), Pattern(500, 9));
        const RunResult rebuilt = RunProgramIn(
            PellicorBuild(), {"--manifest", Path("x/manifest.json"), "-o", Path("again.gba")},
            Path("elsewhere"));
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        EXPECT_TRUE(ReadBytes(Path("again.gba")) == ReadBytes(Path("orig.gba")));
    }
}

// What --list prints stays in its place on the screen; the JSON keeps a title's characters.
TEST_F(CommandLineFaultsTest, ListEscapesCharactersThatReorderOrHideAndJsonKeepsThem) {
    const std::string title =
        "\xE2\x80\xAE"
        "abc\xE2\x81\xA6"
        "d\xE2\x80\x8B";
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "c.gba", "--title", title, "one.ngp"}).status, 0);
    const RunResult text = RunHere(PellicorBuild(), {"--list", "c.gba", "--verify"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string shown = "title=\"\\xE2\\x80\\xAEabc\\xE2\\x81\\xA6d\\xE2\\x80\\x8B\"  crc32=";
    EXPECT_NE(text.out.find(shown), std::string::npos) << text.out;
    const RunResult json = RunHere(PellicorBuild(), {"--list", "c.gba", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"title\": \"" + title + "\""), std::string::npos) << json.out;
}

// An output that holds a file that is no compilation of this program (a game, after a forgotten
// name: "-o victim.ngp two.ngp") is kept unless --force is given; compilations of this program,
// empty files and new names are written as before.
TEST_F(CommandLineFaultsTest, AnOutputThatIsNoCompilationOfThisProgramIsKeptWithoutForce) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "ours.gba", "two.ngp"}).status, 0);
    ASSERT_EQ(RunHere(QuenmarkBuild(), {"-o", "theirs.gba", "two.ngp"}).status, 0);
    const Bytes victim = Pattern(4000, 8);
    const struct {
        std::vector<std::string> args;
        std::string existing;  // the file at the output's name, or "" for none
        std::string err;       // "" for a build that succeeds
    } cases[] = {
        {{"-o", "victim.ngp", "two.ngp"},
         "victim",
         "pellicor-build: error: 'victim.ngp' was kept: it is not a compilation of this program "
         "(--force replaces it)\n"},
        {{"-o", "victim.ngp", "--force", "two.ngp"}, "victim", ""},
        {{"-o", "theirs.gba", "one.ngp"},
         "theirs",
         "pellicor-build: error: 'theirs.gba' was kept: it is a Quenmark compilation, not one of "
         "this program (--force replaces it)\n"},
        {{"-o", "ours.gba", "one.ngp"}, "ours", ""},
        {{"-o", "empty.gba", "one.ngp"}, "empty", ""},
        {{"-o", "new.gba", "one.ngp"}, "", ""},
        {{"--each", "out", "one.ngp", "two.ngp"},
         "victim",
         "pellicor-build: error: '" + Native("out/two.gba") +
             "' was kept: it is not a compilation of this program (--force replaces it)\n"},
        {{"-o", "s.gba", "--split", "4M", "one.ngp"},
         "victim",
         "pellicor-build: error: 's-1.gba' was kept: it is not a compilation of this program "
         "(--force replaces it)\n"},
        {{"--manifest", Native("m/manifest.json"), "-o", "victim.ngp"},
         "victim",
         "pellicor-build: error: 'victim.ngp' was kept: it is not a compilation of this program "
         "(--force replaces it)\n"},
    };
    std::filesystem::create_directory(Path("out"));
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "m", "ours.gba"}).status, 0);
    for (const auto& c : cases) {
        const std::string& output = c.args[0] == "--each"       ? Native("out/two.gba")
                                    : c.args[2] == "--split"    ? std::string("s-1.gba")
                                    : c.args[0] == "--manifest" ? c.args[3]
                                                                : c.args[1];
        SCOPED_TRACE(output);
        Bytes before;
        if (c.existing == "victim") {
            WriteFile(Path(output), victim);
            before = victim;
        } else if (c.existing == "empty") {
            WriteFile(Path(output), Bytes{});
        } else if (!c.existing.empty()) {
            before = ReadBytes(Path(output));
        }
        const RunResult run = RunHere(PellicorBuild(), c.args);
        EXPECT_EQ(run.err, c.err);
        if (!c.err.empty()) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(ReadBytes(Path(output)) == before);
            EXPECT_FALSE(Exists(Path("out/one.gba")));  // --each builds none of its games
        } else {
            EXPECT_EQ(run.status, 0);
            EXPECT_FALSE(ReadBytes(Path(output)) == before);
            const RunResult list = RunHere(PellicorBuild(), {"--list", output});
            EXPECT_EQ(list.status, 0) << list.err;
        }
        std::filesystem::remove(Path(output));
    }
    EXPECT_TRUE(ReadBytes(Path("two.ngp")) == Pattern(513, 4));
}

TEST_F(CommandLineFaultsTest, ListTakesItsFileBeforeOrAfterItsOptions) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "c.gba", "one.ngp"}).status, 0);
    const RunResult reference = RunHere(PellicorBuild(), {"--list", "c.gba", "--json"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list", "--json", "c.gba"},
          std::vector<std::string>{"--json", "c.gba", "--list"},
          std::vector<std::string>{"--list=c.gba", "--json"}}) {
        const RunResult run = RunHere(PellicorBuild(), args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, reference.out);
    }
    const RunResult twice = RunHere(PellicorBuild(), {"-o", "a.gba", "-o", "b.gba", "one.ngp"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_EQ(twice.err,
              "pellicor-build: error: -o is given twice ('a.gba' and 'b.gba'): it takes one "
              "value\nTry 'pellicor-build --help' for more.\n");
    EXPECT_FALSE(Exists(Path("a.gba")));
    EXPECT_FALSE(Exists(Path("b.gba")));
}

// A settings file made on Windows remembers paths with backslashes, which name no folder on
// another system: each is told by its name, and the last word says that none could be used.
TEST_F(CommandLineFaultsTest, RememberedGamesThatNameNoFolderHereAreEachTold) {
#ifdef _WIN32
    GTEST_SKIP() << "every remembered path names a folder on Windows, with / or \\";
#else
    WriteFile(Path("NGP.ini"),
              "[config]\r\nsavelist=1\r\n[romlist]\r\ncount=3\r\n0=C:\\Games\\one.ngp\r\n"
              "1=C:\\Games\\Two (Japan).gg\r\n2=D:\\three.ngp\r\n");
    const RunResult run = RunHere(PellicorBuild(), {"--settings", "NGP.ini", "-o", "out.gba"});
    EXPECT_EQ(run.status, 1);
    const std::string left =
        "' is not found here: it names no folder (a game the settings "
        "remember, left out)\n";
    EXPECT_EQ(run.err, "pellicor-build: warning: 'C:\\\\Games\\\\one.ngp" + left +
                           "pellicor-build: warning: 'C:\\\\Games\\\\Two (Japan).gg" + left +
                           "pellicor-build: warning: 'D:\\\\three.ngp" + left +
                           "pellicor-build: error: no GAME given, and none of the 3 games "
                           "'NGP.ini' remembers can be opened here\n");
    EXPECT_FALSE(Exists(Path("out.gba")));

    // A game given as well is built, with the same warnings.
    const RunResult withGame =
        RunHere(PellicorBuild(), {"--settings", "NGP.ini", "-o", "out.gba", "one.ngp"});
    EXPECT_EQ(withGame.status, 0) << withGame.err;
    EXPECT_EQ(withGame.out, "out.gba: 1 entry, 3 KiB\n");
#endif
}

}  // namespace
}  // namespace cli_test
