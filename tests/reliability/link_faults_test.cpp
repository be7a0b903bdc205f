// An output name that reaches one of the build's own files by another way: hard links, links
// to the file, chains of links, linked folders. The build is refused and nothing changes.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "reliability_fixture.h"

namespace {

using reliability_test::BuildPaths;
using reliability_test::Pattern;
using reliability_test::PictureOf;
using reliability_test::WriteFile;

// The one message of a build refused because its output is one of its own files.
std::vector<std::string> InUse(const std::string& output) {
    // The message quotes the output as the caller spelled it, not the file it resolves to, so each
    // test passes the same string it gave to Build.
    return {"Can't write to " + output + ".\n(that file is in use by this build)"};
}

// Lays out one game, a splash, two BIOS files and a settings file, plus two linked folders, so
// that a test can reach any of them by a second name.
class LinkFaultsTest : public reliability_test::ReliabilityTest {
  protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Path("sub/inner").c_str(), 0755), 0);
        games_.push_back(AddGame("game.ngp", Pattern(1000, 1)));
        WriteFile(Path("splash.bin"), Pattern(76800, 2));
        WriteFile(Path("bios1.bin"), Pattern(4096, 3));
        WriteFile(Path("bios2.bin"), Pattern(8192, 4));
        WriteFile(Path("NGP.ini"), "[config]\nsavelist=1\n[romlist]\ncount=1\n0=/old/game.ngp\n");
        // Points back at the test folder itself, so folderlink/game.ngp and game.ngp are one file
        // under two paths.
        ASSERT_EQ(symlink(dir().c_str(), Path("folderlink").c_str()), 0);
        // Leads two levels down, which makes ".." after it differ from plain text:
        // deep/../../game.ngp goes to sub/inner, up to sub, up to the test folder and finds the
        // game, while cancelling names as text would end outside the test folder.
        ASSERT_EQ(symlink("sub/inner", Path("deep").c_str()), 0);
    }

    BuildPaths Inputs() const { return {Path("splash.bin"), Path("bios1.bin"), Path("bios2.bin")}; }

    std::vector<core::RomEntry> games_;
};

TEST_F(LinkFaultsTest, AnOutputThatIsAnInputByAnotherNameIsRefused) {
    struct Case {
        const char* what;
        std::string output;
        std::function<void()> make;
    };
    // Returns the action instead of linking at once, so each link is made only when its case runs.
    // The copies captured by value outlive this call's parameters.
    const auto hard = [this](const char* from, const char* to) {
        return [=, this] { ASSERT_EQ(link(Path(from).c_str(), Path(to).c_str()), 0); };
    };
    // The target is stored as written, and a relative one is resolved from the folder that holds
    // the link, not from the working directory.
    const auto soft = [this](std::string target, const char* to) {
        return [=, this] { ASSERT_EQ(symlink(target.c_str(), Path(to).c_str()), 0); };
    };
    const Case cases[] = {
        {"a hard link to the emulator image", Path("emu-hard.gba"),
         hard("pellicor.gba", "emu-hard.gba")},
        {"a link to a game", Path("game-link.gba"), soft(Path("game.ngp"), "game-link.gba")},
        {"a relative link from a folder below", Path("sub/up.gba"),
         soft("../game.ngp", "sub/up.gba")},
        {"a chain of three links", Path("chain1.gba"),
         [this] {
             // Mixes relative and absolute steps: chain1.gba leads to chain2.gba, that to
             // sub/chain3.gba, and its "../game.ngp" counts from sub, ending at the game.
             ASSERT_EQ(symlink("chain2.gba", Path("chain1.gba").c_str()), 0);
             ASSERT_EQ(symlink(Path("sub/chain3.gba").c_str(), Path("chain2.gba").c_str()), 0);
             ASSERT_EQ(symlink("../game.ngp", Path("sub/chain3.gba").c_str()), 0);
         }},
        {"a linked folder that holds the game", Path("folderlink/game.ngp"), [] {}},
        {"up from a linked folder, where the system goes and not the letters",
         Path("deep/../../game.ngp"), [] {}},
        {"a hard link to the first BIOS", Path("bios1-hard.gba"),
         hard("bios1.bin", "bios1-hard.gba")},
        {"a link to the second BIOS", Path("bios2-link.gba"), soft("bios2.bin", "bios2-link.gba")},
        {"a link to the splash", Path("splash-link.gba"),
         soft(Path("splash.bin"), "splash-link.gba")},
        {"a link to the settings file", Path("ini-link.gba"), soft("NGP.ini", "ini-link.gba")},
        {"a hard link to the settings file", Path("ini-hard.gba"), hard("NGP.ini", "ini-hard.gba")},
        {"the settings file through a linked folder", Path("folderlink/NGP.ini"), [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed assertion inside make leaves only that function, and the loop goes on. Links of
        // earlier cases stay in the folder, so the picture has to be taken after this call.
        c.make();
        const auto picture = PictureOf(dir());
        // The settings file is refused as an output even when the list is not to be remembered.
        for (const bool rememberList : {false, true}) {
            BuildPaths paths = Inputs();
            const auto run = Build(c.output, paths, games_, rememberList, true);
            EXPECT_FALSE(run.ok);
            EXPECT_EQ(run.messages, InUse(c.output));
            // Build can change the paths it is given, as it blanks one that does not open, so a
            // refusal must leave all three as they were.
            EXPECT_EQ(paths.splash, Path("splash.bin"));
            EXPECT_EQ(paths.bios1, Path("bios1.bin"));
            EXPECT_EQ(paths.bios2, Path("bios2.bin"));
            EXPECT_EQ(PictureOf(dir()), picture);
        }
    }
}

TEST_F(LinkFaultsTest, AGameAddedThroughALinkedFolderIsKnownByItsRealName) {
    // The reverse of the cases above: here the game comes in through the link and the output uses
    // the plain name.
    const auto linked = core::MakeRomEntry(std::make_shared<const std::string>(Path("folderlink")),
                                           "game.ngp", memory_);
    ASSERT_TRUE(linked.has_value());
    const std::vector<core::RomEntry> games = {*linked};
    const auto picture = PictureOf(dir());
    BuildPaths paths;
    const auto run = Build(Path("game.ngp"), paths, games);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.messages, InUse(Path("game.ngp")));
    EXPECT_EQ(PictureOf(dir()), picture);
}

TEST_F(LinkFaultsTest, ASettingsFileNotYetMadeIsRefusedByWhereALinkWouldMakeIt) {
    // SetUp made this file; without it both links below dangle, and there is no existing file to
    // compare the output with. Writing through either would create NGP.ini.
    unlink(Path("NGP.ini").c_str());
    ASSERT_EQ(symlink("NGP.ini", Path("future-ini.gba").c_str()), 0);
    ASSERT_EQ(symlink("sub/../NGP.ini", Path("future-ini2.gba").c_str()), 0);
    const auto picture = PictureOf(dir());
    for (const std::string& output :
         {Path("future-ini.gba"), Path("future-ini2.gba"), Path("folderlink/NGP.ini")}) {
        SCOPED_TRACE(output);
        BuildPaths paths;
        const auto run = Build(output, paths, games_, true);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.messages, InUse(output));
        EXPECT_EQ(PictureOf(dir()), picture);
    }
}

TEST_F(LinkFaultsTest, ANewNameInALinkedFolderIsWrittenThere) {
    BuildPaths paths;
    // A linked folder in the path is no reason to refuse by itself: deep leads to sub/inner, where
    // new.gba is none of the inputs.
    const auto run = Build(Path("deep/new.gba"), paths, games_);
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(reliability_test::Exists(Path("sub/inner/new.gba")));
}

}  // namespace
