// Paths of 255, 256, 511, 512, 4095 and 4096 bytes, in NGP.ini and as real files in deep
// folders. Up to 4095 bytes a path works everywhere; a 4096-byte path is a file that does not
// open. Nothing is cut short or overrun on the way.
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "cli/program.h"
#include "core/build_profile.h"
#include "core/settings.h"
#include "reliability_fixture.h"

namespace {

using reliability_test::BuildPaths;
using reliability_test::LongPath;
using reliability_test::MakeFileByParts;
using reliability_test::Pattern;
using reliability_test::ReadBytes;
using reliability_test::WriteFile;

// Each pair lies around a power of two: a path of 255 bytes and its terminating zero just fill 256
// bytes, and one of 256 no longer does. Only the last length is over the limit.
constexpr std::size_t kLengths[] = {255, 256, 511, 512, 4095, 4096};
constexpr std::size_t kLongestPath = 4095;  // the system's limit, less its terminating zero

class PathLengthTest : public reliability_test::ReliabilityTest {
  protected:
    // A path of length bytes in this test's folder; its file made with content.
    std::string MakeLongFile(std::size_t length, const reliability_test::Bytes& content,
                             const std::string& below = "") {
        const std::string path = LongPath(below.empty() ? dir() : below, length);
        EXPECT_EQ(path.size(), length);
        // The file is made even for 4096 bytes, where a single call with the whole path would
        // fail. The tests can then tell a path that is too long from a file that is missing.
        EXPECT_TRUE(MakeFileByParts(path, content)) << length;
        return path;
    }
};

TEST_F(PathLengthTest, InTheSettingsFilePathsUpToTheLimitComeBackWhole) {
    for (const std::size_t length : kLengths) {
        SCOPED_TRACE(length);
        const std::string path = LongPath("/games", length);
        WriteFile(Path("NGP.ini"), "[config]\nsmsbios=" + path + "\nlastdir=" + path +
                                       "\n[romlist]\ncount=1\n0=" + path + "\n");
        const core::SettingsFile settings(Path("NGP.ini"));
        // Lengths up to 4095 pass through substr whole; only the path of 4096 bytes loses its last
        // character.
        const std::string kept = path.substr(0, kLongestPath);
        const std::string read = settings.readString("config", "smsbios", "", core::kPathCapacity);
        EXPECT_EQ(read, kept);
        EXPECT_EQ(settings.readString("config", "lastdir", ".", core::kPathCapacity), kept);
        // The remembered list must keep to the same limit as the single values.
        EXPECT_EQ(core::ReadRememberedList(settings), std::vector<std::string>{kept});
        // Written back as a close writes it: the same text comes back again.
        settings.writeString("config", "smsbios", read);
        EXPECT_EQ(settings.readString("config", "smsbios", "", core::kPathCapacity), kept);
    }
}

TEST_F(PathLengthTest, GamesBiosAndSplashInDeepFolders) {
    for (const std::size_t length : kLengths) {
        SCOPED_TRACE(length);
        // Each length has its own folder, so the deep trees of one round cannot meet those of
        // another.
        const std::string base = Path("l" + std::to_string(length));
        ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
        const std::string game = MakeLongFile(length, Pattern(100, 1), base + "/game");
        const std::string bios = MakeLongFile(length, Pattern(64, 2), base + "/bios");
        const std::string splash = MakeLongFile(length, Pattern(76800, 3), base + "/splash");
        const bool opens = length <= kLongestPath;

        // MakeRomEntry takes folder and name separately, so the path is split at its last slash.
        const auto split = game.rfind('/');
        const auto entry =
            core::MakeRomEntry(std::make_shared<const std::string>(game.substr(0, split)),
                               game.substr(split + 1), memory_);
        ASSERT_EQ(entry.has_value(), opens);
        // A game with a short path is always there, so the build has something to write when the
        // long one gives no entry.
        std::vector<core::RomEntry> games = {AddGame("short.ngp", Pattern(20, 4))};
        if (entry) {
            EXPECT_EQ(core::EntryPath(*entry), game);
            EXPECT_LE(entry->title.size(), 31u);
            games.push_back(*entry);
        }
        // The build below remembers its list; a file left by the round before must not add to what
        // is read back.
        unlink(Path("NGP.ini").c_str());
        // The empty third path means that no second BIOS is wanted: it gives no message and, as
        // the count below shows, no entry.
        BuildPaths paths{splash, bios, ""};
        const auto run = Build(Path("out.gba"), paths, games, true);
        ASSERT_TRUE(run.ok);
        if (opens) {
            EXPECT_EQ(run.messages, std::vector<std::string>{"Done!"});
            EXPECT_EQ(paths.splash, splash);
            EXPECT_EQ(paths.bios1, bios);
            // With a splash the entries start one screen of 76800 bytes later.
            const auto walk = reliability_test::WalkEntries(ReadBytes(Path("out.gba")), 16 + 76800,
                                                            core::kPellicorProfile.entryMagic);
            EXPECT_EQ(walk.error, "");
            EXPECT_EQ(walk.entries.size(), 3u);  // BIOS and both games
            // The remembered path is the whole path, and adds the game again.
            const auto list = core::ReadRememberedList(core::SettingsFile(Path("NGP.ini")));
            ASSERT_EQ(list.size(), 2u);
            // The short game went into games first, so the long path is the second in the list.
            EXPECT_EQ(list[1], game);
        } else {
            EXPECT_EQ(run.messages, (std::vector<std::string>{"Can't open splash file.",
                                                              "Can't open SMS BIOS.", "Done!"}));
            // A splash that cannot be opened has its path cleared, whereas one that opens but has
            // the wrong size keeps it.
            EXPECT_EQ(paths.splash, "");
            EXPECT_EQ(paths.bios1, "");
            // Only the short game is left: its 20 bytes make an entry of 84, and the file comes to
            // 16 + 84 = 100 bytes.
            EXPECT_EQ(ReadBytes(Path("out.gba")).size(), 16u + games[0].storedSize);
        }
    }
}

TEST_F(PathLengthTest, FileNamesOfTheLongestLengthAndOneMore) {
    // With ".ngp" this makes 255 bytes, the usual limit for one name in a folder. The extra x
    // below makes it 256.
    const std::string longest(251, 'n');
    WriteFile(Path(longest + ".ngp"), Pattern(50, 1));
    const auto entry = core::MakeRomEntry(folder_, longest + ".ngp", memory_);
    ASSERT_TRUE(entry);
    // Titles are cut to 31 characters, however long the file name is.
    EXPECT_EQ(entry->title, std::string(31, 'n'));
    EXPECT_FALSE(core::MakeRomEntry(folder_, longest + "x.ngp", memory_));

    // An output name of the longest length is written; one more byte is refused.
    BuildPaths paths;
    const std::vector<core::RomEntry> games = {*entry};
    // A name of this length leaves no room for a prefix or an ending, so the build must cope
    // without a temporary name that contains all of it.
    EXPECT_TRUE(Build(Path(std::string(255, 'o')), paths, games).ok);
    const std::string tooLong = Path(std::string(256, 'o'));
    const auto run = Build(tooLong, paths, games);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.messages, std::vector<std::string>{"Can't write to " + tooLong + "."});
}

TEST_F(PathLengthTest, OutputsInDeepFolders) {
    for (const std::size_t length : kLengths) {
        SCOPED_TRACE(length);
        const std::string base = Path("o" + std::to_string(length));
        ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
        // A file beside it makes the folders; the output's name is as long as that file's.
        const std::string neighbour = MakeLongFile(length, Pattern(1, 1), base);
        // Four characters are replaced by four, so the output's path has exactly the length under
        // test.
        const std::string output = neighbour.substr(0, neighbour.size() - 4) + ".gba";
        std::vector<core::RomEntry> games = {AddGame("game.ngp", Pattern(40, 2))};
        BuildPaths paths;
        const auto run = Build(output, paths, games);
        if (length <= kLongestPath) {
            EXPECT_TRUE(run.ok);
            EXPECT_EQ(ReadBytes(output).size(), 16u + games[0].storedSize);
        } else {
            EXPECT_FALSE(run.ok);
            EXPECT_EQ(run.messages, std::vector<std::string>{"Can't write to " + output + "."});
        }
        // Checked after a refusal as well as after a success: neither may leave a temporary file
        // beside the output.
        for (const auto& [name, what] : reliability_test::PictureOf(base)) {
            EXPECT_FALSE(name.ends_with(".tmp")) << "left over: " << name.substr(name.rfind('/'));
        }
    }
}

// An output read back with --verify, and the parts of a split, wait beside their names under
// longer temporary ones: every step on those is taken relative to the folder, so an output path
// up to the limit is verified and put in place, and nothing is left.
TEST_F(PathLengthTest, VerifiedOutputsAndSplitPartsInDeepFolders) {
    WriteFile(Path("pellicor.gba"), Pattern(1000, 3));
    WriteFile(Path("game.ngp"), Pattern(400, 4));
    const struct {
        std::size_t length;  // of the output's path as given
        std::vector<std::string_view> options;
        std::string_view suffix;  // of the file written
    } cases[] = {
        {4000, {"--verify"}, ""},
        {kLongestPath, {"--verify"}, ""},
        {kLongestPath - 2, {"--split", "4M"}, "-1"},
        {kLongestPath - 2, {"--split", "4M", "--verify"}, "-1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + std::string(c.options.back()));
        const std::string base = Path("v" + std::to_string(n++));
        ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
        const std::string neighbour = MakeLongFile(c.length, Pattern(1, 1), base);
        const std::string stem = neighbour.substr(0, neighbour.size() - 4);
        const std::string output = stem + ".gba";
        std::vector<std::string_view> args = {"-o", output};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("game.ngp");
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::RunProgram(core::kPellicorProfile, "pellicor-build", args, out, err), 0)
            << err.str();
        EXPECT_EQ(ReadBytes(stem + std::string(c.suffix) + ".gba").size(), 1000u + 64 + 400);
        for (const auto& [name, what] : reliability_test::PictureOf(base)) {
            EXPECT_FALSE(name.ends_with(".tmp")) << "left over: " << name.substr(name.rfind('/'));
        }
    }
}

TEST_F(PathLengthTest, ASettingsFileInADeepFolder) {
    // At 4000 bytes a longer temporary name beside the file would still fit into a path; at 4095
    // not even one more byte does.
    for (const std::size_t length : {std::size_t{4000}, kLongestPath}) {
        SCOPED_TRACE(length);
        const std::string base = Path("s" + std::to_string(length));
        ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
        const std::string neighbour = MakeLongFile(length, Pattern(1, 1), base);
        const core::SettingsFile settings(neighbour.substr(0, neighbour.size() - 4) + ".ini");
        settings.writeString("config", "savelist", "0");
        // The default is the opposite of the value written, here and below, so a write that was
        // lost cannot pass unnoticed.
        EXPECT_EQ(settings.readInt("config", "savelist", 1), 0) << "a new file";
        settings.writeString("config", "savelist", "1");
        EXPECT_EQ(settings.readInt("config", "savelist", 0), 1) << "an existing file";
    }
}

}  // namespace
