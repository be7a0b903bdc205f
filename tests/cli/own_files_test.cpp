// The files the command line writes of its own accord never damage another: --extract never
// writes over the compilation it reads and puts its files in place all or none, a manifest
// build refuses a file that is not the one extracted, a link planted under a name the program
// makes is replaced rather than followed, a split of many parts stays within the descriptors
// the system gives, and two splits to the same names put their sets in place one after the other.
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "base/path.h"
#include "core/fs/file_system.h"
#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

// What a folder holds: each name with its bytes, so that two pictures equal means nothing in it
// changed.
std::map<std::string, Bytes> PictureOf(const std::string& folder) {
    std::map<std::string, Bytes> picture;
    for (const std::string& name : ListFolder(folder)) {
        const std::string path = folder + "/" + name;
        picture[name] = std::filesystem::is_regular_file(base::ToFsPath(path)) ? ReadBytes(path)
                                                                               : ToBytes("(other)");
    }
    return picture;
}

class OwnFilesTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WriteStandIns({{"pellicor.gba", 1000}, {"a.ngp", 3000}, {"b.ngp", 500}, {"c.ngp", 5000}});
        ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "comp.gba", "a.ngp", "b.ngp"}).status, 0);
        compilation_ = ReadBytes(Path("comp.gba"));
    }

    Bytes compilation_;
};

// The compilation being read is one of the run's own files: no name --extract writes may be it,
// by any name the system knows it by, and the refusal comes before anything is written.
TEST_F(OwnFilesTest, ExtractNeverWritesOverTheCompilationItReads) {
    const struct {
        const char* what;
        std::string folder;  // as typed
        std::string copy;    // where the compilation is put to be read
        std::string refused;
        bool typedNatively = true;  // else with '/', which the message gives in the system's way
    } cases[] = {
        {"named as the manifest", "t", "t/manifest.json", "t/manifest.json"},
        {"named as the emulator image's file", "t", "t/00-emulator.gba", "t/00-emulator.gba"},
        {"through another spelling of the folder", "t/../t", "t/01-a.bin", "t/../t/01-a.bin"},
        {"typed with '/'", "t", "t/manifest.json", "t/manifest.json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(base::ToFsPath(Path("t")));
        std::filesystem::create_directory(base::ToFsPath(Path("t")));
        WriteFile(Path(c.copy), compilation_);
        const auto before = PictureOf(Path("t"));
        const RunResult run =
            c.typedNatively ? RunHere(PellicorBuild(),
                                      {"--extract", Native(c.folder), "--force", Native(c.copy)})
                            : RunHere(PellicorBuild(), {"--extract", c.folder, "--force", c.copy});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(
            run.err.find("error: '" + Native(c.refused) + "' would replace '" + Native(c.copy) +
                         "', the compilation being extracted: nothing was written"),
            std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(PictureOf(Path("t")) == before) << "the folder changed";
    }

    // A hard link to it, and another spelling of its name, which is the same file where the
    // folder ignores letter case (Windows, FAT, exFAT) and another file where it does not.
    if (kNoHardLinks != nullptr) {
        GTEST_SKIP() << "the rest ran; a hard link did not: " << kNoHardLinks;
    }
    std::filesystem::remove_all(base::ToFsPath(Path("t")));
    std::filesystem::create_directory(base::ToFsPath(Path("t")));
    std::filesystem::create_hard_link(base::ToFsPath(Path("comp.gba")),
                                      base::ToFsPath(Path("t/02-b.bin")));
    RunResult run = RunHere(PellicorBuild(), {"--extract", "t", "--force", "comp.gba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("'" + Native("t/02-b.bin") + "' would replace 'comp.gba'"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(ReadBytes(Path("comp.gba")) == compilation_);

    std::filesystem::remove_all(base::ToFsPath(Path("t")));
    std::filesystem::create_directory(base::ToFsPath(Path("t")));
    WriteFile(Path("t/00-EMULATOR.gba"), compilation_);
    const bool ignoresCase = Exists(Path("t/00-emulator.gba"));
    run = RunHere(PellicorBuild(), {"--extract", "t", "--force", Native("t/00-EMULATOR.gba")});
    EXPECT_EQ(run.status, ignoresCase ? 1 : 0) << run.err;
    EXPECT_TRUE(ReadBytes(Path("t/00-EMULATOR.gba")) == compilation_);
    if (ignoresCase) {
        EXPECT_EQ(ListFolder(Path("t")), std::vector<std::string>{"00-EMULATOR.gba"});
    }
}

// A manifest gives each file's CRC-32: a folder whose files are not those extracted (a file
// changed or swapped, an extraction that stopped part way) does not build.
TEST_F(OwnFilesTest, AManifestBuildRefusesAFileThatIsNotTheOneExtracted) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "new.gba", "--title", "a", "c.ngp", "b.ngp"}).status,
              0);
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "x", "comp.gba"}).status, 0);
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "y", "new.gba"}).status, 0);
    WriteFile(Path("x/01-a.bin"), ReadBytes(Path("y/01-a.bin")));
    const std::string mismatch = "$.blocks[1].file_crc32: '" + Native("x/01-a.bin") +
                                 "' is not the file that was extracted: its CRC-32 is ";
    RunResult run =
        RunHere(PellicorBuild(), {"--manifest", Native("x/manifest.json"), "-o", "mixed.gba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(mismatch), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(Path("mixed.gba")));

    // The CRC-32 may be taken as the file is copied, but an output of that name is left as it
    // was, and the mismatch is all that is told: also where the output would otherwise have been
    // kept for what it holds, or the build stopped for another reason.
    WriteFile(Path("mixed.gba"), "not a compilation");
    WriteFile(Path("mixed-1.gba"), "not a compilation");
    const std::vector<std::vector<std::string>> variants = {
        {"-o", "mixed.gba"},
        {"-o", "mixed.gba", "--force"},
        {"-o", "mixed.gba", "--force", "--verify"},
        {"-o", "mixed.gba", "--force", "--split", "32M"},
        {"-o", Native("x/manifest.json"), "--force"},
    };
    for (const std::vector<std::string>& variant : variants) {
        std::vector<std::string> args = {"--manifest", Native("x/manifest.json")};
        args.insert(args.end(), variant.begin(), variant.end());
        run = RunHere(PellicorBuild(), args);
        EXPECT_EQ(run.status, 1) << variant.back();
        EXPECT_NE(run.err.find(mismatch), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // and nothing else
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadText(Path("mixed.gba")), "not a compilation");
        EXPECT_EQ(ReadText(Path("mixed-1.gba")), "not a compilation");
    }
    for (const std::string& name : ListFolder(dir())) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name;  // no temporary file is left
    }
}

// A file no block can hold is refused for its size, before its CRC-32 would be taken of it:
// a game file of 6 GiB (a hole, read fast) is "File too large", not a CRC-32 that differs.
TEST_F(OwnFilesTest, AManifestBuildRefusesAFileTooLargeBeforeReadingIt) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "x", "comp.gba"}).status, 0);
    std::filesystem::resize_file(base::ToFsPath(Path("x/01-a.bin")), std::uintmax_t{6} << 30);
    const RunResult run =
        RunHere(PellicorBuild(), {"--manifest", Native("x/manifest.json"), "-o", "big.gba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("can't open '" + Native("x/01-a.bin") + "': File too large"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("CRC-32"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(Path("big.gba")));
}

#ifndef _WIN32
// An extraction over an earlier one that fails part way (here at a file-size limit, as on a
// full disk) leaves the folder as it was, so that it still builds the earlier compilation.
TEST_F(OwnFilesTest, AForcedExtractionThatFailsPartWayLeavesTheFolderAsItWas) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node starts a program with no file-size limit of the test's";
#endif
    ASSERT_EQ(RunHere(PellicorBuild(),
                      {"-o", "new.gba", "--title", "a", "b.ngp", "--title", "b", "c.ngp"})
                  .status,
              0);
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "x", "comp.gba"}).status, 0);
    const auto before = PictureOf(Path("x"));
    const RunResult run =
        RunProgramIn(PellicorBuild(), {"--extract", "x", "--force", "new.gba"}, dir(), [] {
            const rlimit limit{4096, 4096};  // 02-b.bin of new.gba is 5000 bytes
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pellicor-build: error: can't write 'x/02-b.bin': File too large\n");
    EXPECT_TRUE(PictureOf(Path("x")) == before) << "the folder changed";
    const RunResult rebuilt =
        RunHere(PellicorBuild(), {"--manifest", "x/manifest.json", "-o", "again.gba"});
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_TRUE(ReadBytes(Path("again.gba")) == compilation_);
}

// A forced extraction over an earlier one that is killed while its files take their names
// leaves no manifest: the earlier one is gone from the disk before the first name is given, so
// that even one without file_crc32 (older, or edited) cannot build a mix of the two.
TEST_F(OwnFilesTest, AForcedExtractionKilledPartWayLeavesNoManifestThatMixes) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node runs no program under strace";
#endif
    if (!std::filesystem::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace, which kills the run at its third rename, is not installed";
    }
    ASSERT_EQ(RunHere(PellicorBuild(),
                      {"-o", "new.gba", "--title", "a", "b.ngp", "--title", "b", "c.ngp"})
                  .status,
              0);
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "x", "comp.gba"}).status, 0);
    std::string manifest = ReadText(Path("x/manifest.json"));
    for (std::size_t at; (at = manifest.find(", \"file_crc32\": \"")) != std::string::npos;) {
        manifest.erase(at, manifest.find('"', at + 17) + 1 - at);
    }
    WriteFile(Path("x/manifest.json"), manifest);
    const RunResult killed = RunHere(
        "/usr/bin/strace", {"-f", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
                            "inject=rename,renameat,renameat2:signal=KILL:when=3", PellicorBuild(),
                            "--extract", "x", "--force", "new.gba"});
    ASSERT_NE(killed.status, 0) << "the run was not stopped";
    EXPECT_TRUE(ReadBytes(Path("x/01-a.bin")) == ReadBytes(Path("b.ngp"))) << "stopped too soon";
    EXPECT_TRUE(ReadBytes(Path("x/02-b.bin")) == ReadBytes(Path("b.ngp"))) << "stopped too late";
    const RunResult rebuilt =
        RunHere(PellicorBuild(), {"--manifest", "x/manifest.json", "-o", "mixed.gba"});
    EXPECT_EQ(rebuilt.status, 1);
    EXPECT_FALSE(Exists(Path("mixed.gba")));
}

// A name --force cannot replace (a folder) is refused before anything is written: the earlier
// extraction and its manifest stay as they were.
TEST_F(OwnFilesTest, AForcedExtractionRefusesAFolderUnderANameBeforeWriting) {
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "new.gba", "c.ngp", "a.ngp"}).status, 0);
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "x", "comp.gba"}).status, 0);
    std::filesystem::create_directory(base::ToFsPath(Path("x/02-a.bin")));
    const auto before = PictureOf(Path("x"));
    const RunResult run = RunHere(PellicorBuild(), {"--extract", "x", "--force", "new.gba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pellicor-build: error: '" + Native("x/02-a.bin") +
                           "' is a folder, which --force does not replace: nothing was written\n");
    EXPECT_TRUE(PictureOf(Path("x")) == before) << "the folder changed";
}

// A failed extraction into a folder it made leaves no folder either: nothing was written.
TEST_F(OwnFilesTest, AFailedExtractionRemovesTheFolderItMade) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node starts a program with no file-size limit of the test's";
#endif
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "big.gba", "a.ngp", "c.ngp"}).status, 0);
    const RunResult run = RunProgramIn(PellicorBuild(), {"--extract", "n", "big.gba"}, dir(), [] {
        const rlimit limit{4096, 4096};  // c.ngp is 5000 bytes
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pellicor-build: error: can't write 'n/02-c.bin': File too large\n");
    EXPECT_FALSE(Exists(Path("n")));
}

// A link under a name --force replaces is replaced as a name: the file it points to, also the
// compilation being read, is neither refused nor written.
TEST_F(OwnFilesTest, AForcedExtractionReplacesALinkToTheCompilationAsAName) {
    std::filesystem::create_directory(Path("t"));
    ASSERT_EQ(symlink("../comp.gba", Path("t/01-a.bin").c_str()), 0);
    const RunResult run = RunHere(PellicorBuild(), {"--extract", "t", "--force", "comp.gba"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::is_symlink(Path("t/01-a.bin")));
    EXPECT_TRUE(ReadBytes(Path("t/01-a.bin")) == ReadBytes(Path("a.ngp")));
    EXPECT_TRUE(ReadBytes(Path("comp.gba")) == compilation_);
}

// A link of any kind takes a name, also one to nowhere: nothing is written.
TEST_F(OwnFilesTest, ALinkToNowhereTakesANameForExtract) {
    std::filesystem::create_directory(Path("x"));
    ASSERT_EQ(symlink("nowhere", Path("x/02-b.bin").c_str()), 0);
    const RunResult run = RunHere(PellicorBuild(), {"--extract", "x", "comp.gba"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pellicor-build: error: 'x/02-b.bin' is there already: nothing was written "
              "(--force replaces it)\n");
    EXPECT_EQ(ListFolder(Path("x")), std::vector<std::string>{"02-b.bin"});
    EXPECT_FALSE(Exists(Path("x/nowhere")));
}

// The names the program makes (--each outputs, --split parts) are replaced in their folder; a
// link planted there is not followed out of it. The name the user gives with -o follows a link,
// as other tools do.
TEST_F(OwnFilesTest, ALinkUnderANameTheProgramMakesIsReplacedNotFollowed) {
    std::filesystem::create_directories(Path("out"));
    std::filesystem::create_directories(Path("elsewhere"));
    const struct {
        const char* what;
        std::string link;
        std::string pointsTo;
        std::vector<std::string> args;
        bool followed;
        std::size_t length;  // of the compilation written
    } cases[] = {
        {"an --each output",
         "out/a.gba",
         "../elsewhere/notes.txt",
         {"--each", "out", "a.ngp"},
         false,
         1000 + 64 + 3000},
        {"an --each output linked to nowhere",
         "out/b.gba",
         "../elsewhere/new.txt",
         {"--each", "out", "b.ngp"},
         false,
         1000 + 64 + 500},
        {"a part of --split",
         "C-1.gba",
         "elsewhere/notes.txt",
         {"-o", "C.gba", "--split", "4M", "a.ngp"},
         false,
         1000 + 64 + 3000},
        {"a part of --split, with --verify",
         "D-1.gba",
         "elsewhere/notes.txt",
         {"-o", "D.gba", "--split", "4M", "--verify", "a.ngp"},
         false,
         1000 + 64 + 3000},
        {"the output of -o",
         "mine.gba",
         "elsewhere/notes.txt",
         {"-o", "mine.gba", "--force", "a.ngp"},  // the notes are no compilation
         true,
         1000 + 64 + 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("elsewhere/notes.txt"), "my notes");
        std::filesystem::remove(Path("elsewhere/new.txt"));
        std::filesystem::remove(Path(c.link));
        ASSERT_EQ(symlink(c.pointsTo.c_str(), Path(c.link).c_str()), 0);
        const RunResult run = RunHere(PellicorBuild(), c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(std::filesystem::is_symlink(Path(c.link)), c.followed);
        const Bytes written = ReadBytes(Path(c.link));
        EXPECT_EQ(written.size(), c.length) << "a compilation under the name";
        if (c.followed) {
            EXPECT_TRUE(ReadBytes(Path("elsewhere/notes.txt")) == written);
        } else {
            EXPECT_EQ(ReadText(Path("elsewhere/notes.txt")), "my notes");
            EXPECT_FALSE(Exists(Path("elsewhere/new.txt")));
        }
    }
}

// A run interrupted while its complete files wait to be put in place (Ctrl-C during a split's
// parts, their read-back, an extraction's files) leaves nothing: waiting files are unnamed.
TEST_F(OwnFilesTest, AnInterruptedRunLeavesNoWaitingFileBehind) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node runs no program under strace";
#endif
    if (!PELLICOR_LINUX_FAST_PATHS) {
        GTEST_SKIP() << "only Linux's unnamed files vanish with the process";
    }
    if (!std::filesystem::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace, which interrupts the run at a chosen flush, is not installed";
    }
    std::vector<std::string> games;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "g" + std::to_string(i) + ".ngp";
        WriteFile(Path(name), Pattern(32, static_cast<std::uint8_t>(i)));
        std::filesystem::resize_file(Path(name), (std::uintmax_t{2} << 20) + 4096);
        games.push_back(name);
    }
    const struct {
        const char* what;
        const char* when;  // the flush interrupted
        std::vector<std::string> args;
    } cases[] = {
        {"a split, its fourth part complete", "4", {"-o", "P.gba", "--split", "4M"}},
        {"a split being read back", "9", {"-o", "P.gba", "--split", "4M", "--verify"}},
        {"an output being read back", "2", {"-o", "P.gba", "--verify"}},
        {"an extraction", "3", {"--extract", "x", "comp.gba"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"-f",
                                         "-o",
                                         "/dev/null",
                                         "-e",
                                         std::string("inject=fsync:signal=INT:when=") + c.when,
                                         "-e",
                                         "inject=syncfs:signal=INT",
                                         PellicorBuild()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.args.front() == "-o") {
            args.insert(args.end(), games.begin(), games.end());
        }
        const RunResult run = RunHere("/usr/bin/strace", args);
        EXPECT_NE(run.status, 0) << "not interrupted";
        for (const std::string& folder : {dir(), Path("x")}) {
            for (const std::string& name :
                 Exists(folder) ? ListFolder(folder) : std::vector<std::string>{}) {
                EXPECT_FALSE(name.ends_with(".tmp")) << name;
                EXPECT_FALSE(name.starts_with("P")) << name;
            }
        }
        EXPECT_TRUE(!Exists(Path("x")) || ListFolder(Path("x")).empty());
    }
}

// Every part of a split waits complete until all are, by its name alone: sixty parts need no
// more descriptors than one.
TEST_F(OwnFilesTest, ASplitOfSixtyPartsStaysWithinSixtyFourDescriptors) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "Node starts a program with no descriptor limit of the test's";
#endif
    std::vector<std::string> args = {"-o", "P.gba", "--split", "4M"};
    for (int i = 0; i < 60; ++i) {
        // Two do not fit one part; all but a few bytes are a hole, read fast and stored in none.
        const std::string name = "g" + std::to_string(i) + ".ngp";
        WriteFile(Path(name), Pattern(32, static_cast<std::uint8_t>(i)));
        std::filesystem::resize_file(Path(name), (std::uintmax_t{2} << 20) + 4096);
        args.push_back(name);
    }
    const RunResult run = RunProgramIn(PellicorBuild(), args, dir(), [] {
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (int part = 1; part <= 60; ++part) {
        EXPECT_TRUE(Exists(Path("P-" + std::to_string(part) + ".gba"))) << part;
    }
    EXPECT_FALSE(Exists(Path("P-61.gba")));
    for (const std::string& name : ListFolder(dir())) {
        EXPECT_FALSE(name.ends_with(".tmp")) << name;
    }
}
#endif

// Names the program derives from a long output name (the hidden temporary name, the split's
// lock) are shortened to fit the folder, and cut only where a character starts.
TEST_F(OwnFilesTest, LongOutputNamesGetTemporaryAndLockNamesThatFit) {
    std::string wide;  // 67 characters of three bytes each: 201 bytes
    for (int i = 0; i < 67; ++i) {
        wide += "\xe6\xbc\xa2";
    }
    WriteFile(Path(wide + ".ngp"), Pattern(700, 9));
    const std::string longest(247, 'p');  // its first part's lock name was 259 bytes
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string written;
    } cases[] = {
        {"-o", {"-o", wide + ".gba", "a.ngp"}, wide + ".gba"},
        {"--each", {"--each", "e", wide + ".ngp"}, "e/" + wide + ".gba"},
        {"--split", {"-o", longest + ".gba", "--split", "4M", "a.ngp"}, longest + "-1.gba"},
    };
    std::filesystem::create_directory(base::ToFsPath(Path("e")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = RunHere(PellicorBuild(), c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(Exists(Path(c.written)));
    }
    for (const std::string& name : ListFolder(dir())) {
        EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with(".lock")) << name;
    }
}

// Two runs writing the same names at once both succeed, one set after the other: the checks one
// makes of its outputs before building (which open them for a moment, also on Windows) never
// make the other's move into place fail.
TEST_F(OwnFilesTest, TwoRunsWritingTheSameNamesAtOnceBothSucceed) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP()
        << "the tests under Node start no threads, and emscripten's flock keeps no one out";
#endif
    const struct {
        const char* what;
        std::vector<std::string> first;
        std::vector<std::string> second;
        std::string checked;
    } cases[] = {
        {"two splits",
         {"-o", "../s.gba", "--split", "4M", "../a.ngp"},
         {"-o", "s.gba", "--split", "4M", "c.ngp"},
         "s-1.gba"},
        {"two outputs", {"-o", "../o.gba", "../a.ngp"}, {"-o", "o.gba", "c.ngp"}, "o.gba"},
    };
    // The first run works from a folder of its own, so that each has its own captured output.
    std::filesystem::create_directory(base::ToFsPath(Path("sub")));
    WriteFile(Path("sub/pellicor.gba"), ReadBytes(Path("pellicor.gba")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 6; ++round) {
            RunResult other;
            std::thread runner([&] { other = RunProgramIn(PellicorBuild(), c.second, dir()); });
            const RunResult run = RunProgramIn(PellicorBuild(), c.first, Path("sub"));
            runner.join();
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(other.status, 0) << other.err;
            const std::size_t length = ReadBytes(Path(c.checked)).size();
            EXPECT_TRUE(length == 1000u + 64 + 3000 || length == 1000u + 64 + 5000) << length;
        }
    }
}

// A file of the lock's name that the program did not make is someone else's: the lock uses it
// and keeps it, also when it is read-only; a folder there is no lock, and no other run is
// waited for.
TEST_F(OwnFilesTest, AFileOfTheLocksNameIsKeptAndAFolderThereIsNotWaitedFor) {
    const struct {
        const char* what;
        bool folder;
        bool readOnly;
    } cases[] = {
        {"a file", false, false},
        {"a read-only file", false, true},
        {"a folder", true, false},
    };
    const std::string lockName = Path(".s-1.gba.lock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(base::ToFsPath(lockName));
        if (c.folder) {
            std::filesystem::create_directory(base::ToFsPath(lockName));
        } else {
            WriteFile(lockName, "notes");
        }
        if (c.readOnly) {
            std::filesystem::permissions(base::ToFsPath(lockName),
                                         std::filesystem::perms::owner_read);
        }
        const auto started = std::chrono::steady_clock::now();
        const RunResult run = RunHere(PellicorBuild(), {"-o", "s.gba", "--split", "4M", "a.ngp"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadBytes(Path("s-1.gba")).size(), 1000u + 64 + 3000);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_EQ(run.err.find("waiting"), std::string::npos) << run.err;
        if (c.folder) {
            EXPECT_NE(run.err.find("warning: can't take the lock '.s-1.gba.lock'"),
                      std::string::npos)
                << run.err;
            EXPECT_TRUE(std::filesystem::is_directory(base::ToFsPath(lockName)));
        } else {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(ReadText(lockName), "notes");
            std::filesystem::permissions(base::ToFsPath(lockName),
                                         std::filesystem::perms::owner_all);
        }
    }
}

// Two runs that write a split to the same names put their sets in place one after the other:
// while another holds the lock beside the first part, a run waits, says so, and changes no part.
TEST_F(OwnFilesTest, ASplitWaitsForAnotherPuttingPartsOfTheSameNamesInPlace) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's flock pretends to lock: programs under Node are not kept apart";
#endif
    WriteFile(Path("S-1.gba"), "older one");
    std::error_code reason;
    auto lock = core::fs::NameLock::take(Path(".S-1.gba.lock"), {}, reason);
    ASSERT_TRUE(lock) << reason.message();

    std::atomic<bool> done = false;
    RunResult run;
    std::thread runner([&] {
        run = RunHere(PellicorBuild(), {"-o", "S.gba", "--force", "--split", "4M", "a.ngp"});
        done = true;
    });
    const std::string errors = dir() + ".stderr";
    const auto waiting = [&] {
        return Exists(errors) && ReadText(errors).find("waiting") != std::string::npos;
    };
    for (int tries = 0; tries < 3000 && !done && !waiting(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(done) << "the run did not wait for the lock";
    EXPECT_TRUE(ReadText(Path("S-1.gba")) == "older one") << "a part was put in place";
    lock.reset();
    runner.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "pellicor-build: another run is putting parts of 'S.gba' in place: waiting for it "
              "to finish\n");
    EXPECT_EQ(ReadBytes(Path("S-1.gba")).size(), 1000u + 64 + 3000);
    EXPECT_FALSE(Exists(Path(".S-1.gba.lock")));
}

}  // namespace
}  // namespace cli_test
