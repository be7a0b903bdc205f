// NGP.ini as a person may leave it: edited by hand into odd shapes, not a file at all, or in a
// folder that cannot be written. Reading gives what can be read; writing loses no other line.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <optional>

#include "core/settings.h"
#include "reliability_fixture.h"

namespace {

using namespace std::string_literals;
using core::SettingsFile;
using reliability_test::FillUp;
using reliability_test::ReadText;
using reliability_test::WriteFile;

// AddressSanitizer maps terabytes of shadow memory, which no limit on the address space admits.
constexpr bool kUnderAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// What the program reads at start from a settings file.
struct StartValues {
    int savelist = 1;
    int biosgames = 0;
    std::string smsbios;
    std::string ggbios;
    std::string splashfile;
    std::string lastdir = ".";
    std::vector<std::string> list;
    friend bool operator==(const StartValues&, const StartValues&) = default;
};

void PrintTo(const StartValues& v, std::ostream* out) {
    *out << "savelist=" << v.savelist << " biosgames=" << v.biosgames << " smsbios=" << v.smsbios
         << " ggbios=" << v.ggbios << " splashfile=" << v.splashfile << " lastdir=" << v.lastdir
         << " list of " << v.list.size();
}

StartValues ReadStart(const SettingsFile& settings) {
    const auto text = [&](std::string_view key, std::string_view fallback) {
        return settings.readString(core::kSectionConfig, key, fallback, core::kPathCapacity);
    };
    return {settings.readInt(core::kSectionConfig, core::kKeySaveList, core::kSaveListDefault),
            settings.readInt(core::kSectionConfig, core::kKeyBiosGames, core::kBiosGamesDefault),
            text(core::kKeySmsBios, ""),
            text(core::kKeyGgBios, ""),
            text(core::kKeySplashFile, ""),
            text(core::kKeyLastDir, core::kLastDirDefault),
            core::ReadRememberedList(settings)};
}

// The writes of one run: lastdir after adding games, the list at a build, the close.
void WriteAsARunDoes(const SettingsFile& settings) {
    settings.writeString(core::kSectionConfig, core::kKeyLastDir, "/games");
    const std::vector<std::pair<std::string, std::string>> list = {{"count", "1"},
                                                                   {"0", "/games/a.ngp"}};
    settings.writeStrings(core::kSectionRomList, list);
    settings.writeString(core::kSectionConfig, core::kKeySaveList, "1");
    settings.writeString(core::kSectionConfig, core::kKeyBiosGames, "0");
    settings.writeString(core::kSectionConfig, core::kKeySplashFile, "");
    settings.writeString(core::kSectionConfig, core::kKeySmsBios, "/bios/sms.bin");
    settings.writeString(core::kSectionConfig, core::kKeyGgBios, "");
}

const StartValues kAfterARun{1, 0, "/bios/sms.bin", "", "", "/games", {"/games/a.ngp"}};

// The texts of a file's lines, without their LF or CR LF ends.
std::vector<std::string> LineTexts(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t newline = content.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        std::size_t end = newline;
        if (end > start && content[end - 1] == '\r') {
            --end;
        }
        lines.push_back(content.substr(start, end - start));
        start = newline + 1;
    }
    return lines;
}

bool IsLineOfAWrittenKey(const std::string& line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    std::string name = line.substr(0, equals);
    std::erase_if(name, [](char c) { return c == ' ' || c == '\t'; });
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* key :
         {"lastdir", "count", "0", "savelist", "biosgames", "splashfile", "smsbios", "ggbios"}) {
        if (name == key) {
            return true;
        }
    }
    return false;
}

// Every line of before that is not a line of a key the run writes is in after, in its order.
::testing::AssertionResult KeepsEveryOtherLine(const std::string& before,
                                               const std::string& after) {
    const std::vector<std::string> now = LineTexts(after);
    std::size_t at = 0;
    for (const std::string& line : LineTexts(before)) {
        if (IsLineOfAWrittenKey(line)) {
            continue;
        }
        while (at < now.size() && now[at] != line) {
            ++at;
        }
        if (at == now.size()) {
            return ::testing::AssertionFailure()
                   << "lost or moved: \"" << line.substr(0, 60) << "\"";
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// A file that fills its page, so that anything longer needs room the full disk does not have.
std::string FullPageOfSettings() {
    std::string content = "[config]\nsavelist=0\nlastdir=/l\n[romlist]\ncount=1\n0=/g/a.ngp\n";
    content += "[notes]\n";
    while (content.size() < 4090) {
        content += "n=" + std::to_string(content.size()) + "\n";
    }
    return content;
}

class SettingsFaultsTest : public reliability_test::ReliabilityTest {
  protected:
    SettingsFile Settings() const { return SettingsFile(Path("NGP.ini")); }

    // A full disk: a tmpfs mounted with these options, holding NGP.ini with
    // FullPageOfSettings() and a filler that takes the rest of its room. Its folder; nothing
    // where this process may not mount one.
    std::optional<std::string> FullDiskWithSettings(std::string_view options) {
        auto disk = MountTmpfs("disk", options);
        if (disk) {
            WriteFile(*disk + "/NGP.ini", FullPageOfSettings());
            FillUp(*disk + "/filler");
        }
        return disk;
    }
};

TEST_F(SettingsFaultsTest, HandEditedFilesReadWhatTheyCanAndAWriteLosesNoOtherLine) {
    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
    }
    // Without brackets, so that no section line arises in it.
    std::string plainGarbage = garbage;
    std::erase_if(plainGarbage, [](char c) { return c == '[' || c == ']'; });
    const std::string megabyteLine(1 << 20, 'x');
    const std::string megabytePath = "/" + std::string((1 << 20) - 1, 'p');
    struct Case {
        const char* what;
        std::string content;
        StartValues expected;
    };
    const Case cases[] = {
        {"binary garbage", garbage, {}},
        {"garbage around readable lines",
         plainGarbage + "\n[config]\nsavelist=0\n" + plainGarbage +
             "\nsmsbios=/s\n[romlist]\ncount=1\n0=/g",
         {0, 0, "/s", "", "", ".", {"/g"}}},
        {"NUL bytes in names and values",
         "[config]\nsmsbios=/a\0b\ngg\0bios=/x\nlast\0dir\0=/d\nsplashfile=\0/s\n"s,
         {1, 0, "/a", "", "", ".", {}}},
        {"a line of 1 MiB without an equals sign",
         "[config]\n" + megabyteLine + "\nbiosgames=1\n",
         {1, 1, "", "", "", ".", {}}},
        {"a path of 1 MiB, cut to the path limit",
         "[config]\nsmsbios=" + megabytePath + "\n[romlist]\ncount=1\n0=" + megabytePath + "\n",
         {1, 0, megabytePath.substr(0, 4095), "", "", ".", {megabytePath.substr(0, 4095)}}},
        {"no final line end", "[config]\nsavelist=0\nlastdir=/l", {0, 0, "", "", "", "/l", {}}},
        {"a final carriage return without line feed",
         "[config]\r\nsavelist=0\r\nlastdir=/l\r",
         {0, 0, "", "", "", "/l\r", {}}},
        {"carriage returns alone: one long line", "[config]\rsavelist=0\rbiosgames=1\r", {}},
        {"duplicate sections: the first counts",
         "[config]\nsmsbios=/first\n[romlist]\ncount=1\n0=/a\n[CONFIG]\nsmsbios=/second\n"
         "biosgames=1\n[romlist]\ncount=2\n1=/b\n",
         {1, 0, "/first", "", "", ".", {"/a"}}},
        {"duplicate keys: the first counts",
         "[config]\nsavelist=0\nsavelist=1\nlastdir=/1\nLASTDIR=/2\n",
         {0, 0, "", "", "", "/1", {}}},
        {"count at the largest integer",
         "[romlist]\ncount=2147483647\n0=/a\n2147483646=/last\n2147483647=/beyond\n",
         {1, 0, "", "", "", ".", {"/a", "/last"}}},
        {"counts beyond any integer, signs and words",
         "[config]\nsavelist=99999999999999999999\nbiosgames=-99999999999999999999\n"
         "[romlist]\ncount=3 games\n0=/a\n2=/c\n",
         {2147483647, -2147483647 - 1, "", "", "", ".", {"/a", "/c"}}},
        {"a section line without its bracket",
         "[config\nsavelist=0\n[romlist\ncount=1\n0=/a\n",
         {0, 0, "", "", "", ".", {"/a"}}},
        {"blanks inside the brackets, and text after them",
         "[ config ]\nsavelist=0\n[\tromlist  ] romlist of old\ncount=1\n0=/a\n",
         {0, 0, "", "", "", ".", {"/a"}}},
        {"a byte order mark before the first section",
         "\xEF\xBB\xBF[config]\nsavelist=0\n[romlist]\ncount=1\n0=/a\n",
         {0, 0, "", "", "", ".", {"/a"}}},
    };
    for (const Case& c : cases) {
        WriteFile(Path("NGP.ini"), c.content);
        EXPECT_EQ(ReadStart(Settings()), c.expected) << c.what;
        WriteAsARunDoes(Settings());
        const std::string after = ReadText(Path("NGP.ini"));
        EXPECT_TRUE(KeepsEveryOtherLine(c.content, after)) << c.what;
        EXPECT_EQ(ReadStart(Settings()), kAfterARun) << c.what;
        EXPECT_EQ(reliability_test::PictureOf(dir()).size(), 2u) << c.what << ": a file left over";
    }
}

TEST_F(SettingsFaultsTest, WritesGoToTheFirstOfDuplicateSectionsAndLeaveTheRest) {
    WriteFile(Path("NGP.ini"),
              "[config]\nsmsbios=/first\n[romlist]\ncount=1\n[config]\nsmsbios=/second\n");
    WriteAsARunDoes(Settings());
    EXPECT_EQ(ReadText(Path("NGP.ini")),
              "[config]\nsmsbios=/bios/sms.bin\nlastdir=/games\nsavelist=1\nbiosgames=0\n"
              "splashfile=\nggbios=\n[romlist]\ncount=1\n0=/games/a.ngp\n[config]\n"
              "smsbios=/second\n");
}

TEST_F(SettingsFaultsTest, AFinalCarriageReturnStaysPartOfItsLine) {
    // Adding a line after a last line without a line end must not turn its carriage return
    // into half of the new line end: the value would read differently afterwards.
    WriteFile(Path("NGP.ini"), "[config]\nlastdir=/l\r");
    Settings().writeString("config", "savelist", "0");
    EXPECT_EQ(ReadText(Path("NGP.ini")), "[config]\nlastdir=/l\r\r\nsavelist=0\n");
    EXPECT_EQ(Settings().readString("config", "lastdir", "", 64), "/l\r");

    // The only line ends in CR LF once written, and the lines after it end as it does.
    WriteFile(Path("NGP.ini"), "[config]\r");
    Settings().writeString("romlist", "count", "0");
    EXPECT_EQ(ReadText(Path("NGP.ini")), "[config]\r\r\n[romlist]\r\ncount=0\r\n");
}

TEST_F(SettingsFaultsTest, NotARegularFileGivesTheDefaultsAndIsLeftAlone) {
    struct Case {
        const char* what;
        const char* settings;  // the settings file's name in the case's folder
        std::function<void(const std::string& folder)> make;
    };
    const Case cases[] = {
        {"a folder", "NGP.ini",
         [](const std::string& f) { ASSERT_EQ(mkdir((f + "/NGP.ini").c_str(), 0755), 0); }},
        {"a pipe without a writer", "NGP.ini",
         [](const std::string& f) { ASSERT_EQ(mkfifo((f + "/NGP.ini").c_str(), 0644), 0); }},
        {"a link to an endless device", "NGP.ini",
         [](const std::string& f) {
             ASSERT_EQ(symlink("/dev/zero", (f + "/NGP.ini").c_str()), 0);
         }},
        {"a link to a folder", "NGP.ini",
         [](const std::string& f) {
             ASSERT_EQ(mkdir((f + "/folder").c_str(), 0755), 0);
             ASSERT_EQ(symlink("folder", (f + "/NGP.ini").c_str()), 0);
         }},
        {"a link into a folder that does not exist", "NGP.ini",
         [](const std::string& f) {
             ASSERT_EQ(symlink("nowhere/NGP.ini", (f + "/NGP.ini").c_str()), 0);
         }},
        {"a path through a file", "file/NGP.ini",
         [](const std::string& f) { WriteFile(f + "/file", "a file, not a folder"); }},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Path("case" + std::to_string(++number));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        c.make(folder);
        const auto picture = reliability_test::PictureOf(folder);
        const SettingsFile settings(folder + "/" + c.settings);
        EXPECT_EQ(ReadStart(settings), StartValues{});
        WriteAsARunDoes(settings);
        EXPECT_EQ(reliability_test::PictureOf(folder), picture);
    }
}

TEST_F(SettingsFaultsTest, ALinkLoopIsReplacedByAFileOfItsOwn) {
    ASSERT_EQ(symlink("loop", Path("NGP.ini").c_str()), 0);
    ASSERT_EQ(symlink("NGP.ini", Path("loop").c_str()), 0);
    EXPECT_EQ(ReadStart(Settings()), StartValues{});
    Settings().writeString("config", "savelist", "0");
    // The loop held nothing; one of its names now holds the settings, and both read them.
    EXPECT_EQ(Settings().readInt("config", "savelist", 1), 0);
    EXPECT_EQ(SettingsFile(Path("loop")).readInt("config", "savelist", 1), 0);
}

TEST_F(SettingsFaultsTest, AReadOnlyFolderKeepsTheFileAsItWas) {
    ASSERT_EQ(mkdir(Path("ro").c_str(), 0755), 0);
    const std::string content = "[config]\nsavelist=0\nlastdir=/l\n";
    WriteFile(Path("ro/NGP.ini"), content);
    if (!MountReadOnly(Path("ro"))) {
        GTEST_SKIP() << "this process may not bind-mount (not root, or no mount namespace)";
    }
    const SettingsFile settings(Path("ro/NGP.ini"));
    EXPECT_EQ(ReadStart(settings), (StartValues{0, 0, "", "", "", "/l", {}}));
    WriteAsARunDoes(settings);
    EXPECT_EQ(ReadText(settings.path()), content);
    // And a settings file that does not exist there yet is not made.
    const SettingsFile fresh(Path("ro/other/NGP.ini"));
    WriteAsARunDoes(fresh);
    EXPECT_EQ(reliability_test::PictureOf(Path("ro")).size(), 1u);
}

TEST_F(SettingsFaultsTest, AFullDiskKeepsTheFileAsItWas) {
    const auto disk = FullDiskWithSettings("size=64k,nr_inodes=64");
    if (!disk) {
        GTEST_SKIP() << "this process may not mount a tmpfs (not root, or no mount namespace)";
    }
    const SettingsFile settings(*disk + "/NGP.ini");
    WriteAsARunDoes(settings);
    EXPECT_EQ(ReadText(settings.path()), FullPageOfSettings());
    EXPECT_EQ(reliability_test::PictureOf(*disk).size(), 2u) << "a temporary file left over";
}

TEST_F(SettingsFaultsTest, AFullDiskWithNoRoomForATemporaryFileKeepsTheFileAsItWas) {
    // One inode for the folder, one for NGP.ini, one for the filler: no temporary file can be
    // made, so the file is rewritten in place, and that must not start when it cannot finish.
    const auto disk = FullDiskWithSettings("size=64k,nr_inodes=3");
    if (!disk) {
        GTEST_SKIP() << "this process may not mount a tmpfs (not root, or no mount namespace)";
    }
    const std::string content = FullPageOfSettings();
    const SettingsFile settings(*disk + "/NGP.ini");

    settings.writeString("config", "lastdir", "/a/longer/folder");
    EXPECT_EQ(ReadText(settings.path()), content);

    // A write that fits where the file already is still happens.
    settings.writeString("config", "savelist", "1");
    std::string expected = content;
    expected.replace(expected.find("savelist=0"), 10, "savelist=1");
    EXPECT_EQ(ReadText(settings.path()), expected);
}

// The bytes of the address space the process takes now.
std::int64_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    statm >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

// Whether length bytes from offset in the file are all zero, read a mebibyte at a time.
bool ZerosAt(int fd, std::int64_t offset, std::int64_t length) {
    std::vector<char> buffer(1 << 20);
    while (length > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length, 1 << 20));
        if (pread(fd, buffer.data(), want, static_cast<off_t>(offset)) !=
            static_cast<ssize_t>(want)) {
            return false;
        }
        if (std::any_of(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(want),
                        [](char c) { return c != 0; })) {
            return false;
        }
        offset += static_cast<std::int64_t>(want);
        length -= static_cast<std::int64_t>(want);
    }
    return true;
}

std::string BytesAt(int fd, std::int64_t offset, std::size_t length) {
    std::string bytes(length + 1, '\0');  // one more, to see the file end where it should
    const ssize_t got = pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return bytes;
}

TEST_F(SettingsFaultsTest, AFileLargerThanTheMemoryAllowedIsReadAndWrittenAsAnyOther) {
    if (kUnderAddressSanitizer) {
        GTEST_SKIP() << "a sanitizer build cannot run under a limit on its address space";
    }
    // A line of notes that holds a hole of zero bytes, far longer than the memory allowed.
    constexpr std::int64_t kHole = std::int64_t{448} << 20;
    const std::string head = "[config]\nsavelist=1\nnotes=";
    const std::string tail = "\nlastdir=/old\n[romlist]\ncount=1\n0=/games/old.ngp\n";
    const std::string path = Path("NGP.ini");
    WriteFile(path, head);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(head.size()) + kHole), 0);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << tail;
        ASSERT_TRUE(out.good());
    }
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the program and its buffers, not for the file.
        const auto limit = static_cast<rlim_t>(AddressSpaceInUse() + (std::int64_t{192} << 20));
        const rlimit cap{limit, limit};
        if (setrlimit(RLIMIT_AS, &cap) != 0) {
            _exit(3);
        }
        const SettingsFile settings(path);
        const StartValues start{1, 0, "", "", "", "/old", {"/games/old.ngp"}};
        if (ReadStart(settings) != start) {
            _exit(1);
        }
        WriteAsARunDoes(settings);
        _exit(ReadStart(settings) == kAfterARun ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the reader died of signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "no limit could be set";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the file read differently";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string newTail =
        "\nlastdir=/games\nbiosgames=0\nsplashfile=\nsmsbios=/bios/sms.bin\nggbios=\n"
        "[romlist]\ncount=1\n0=/games/a.ngp\n";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto holeEnd = static_cast<std::int64_t>(head.size()) + kHole;
    EXPECT_EQ(BytesAt(fd, 0, head.size()).substr(0, head.size()), head);
    EXPECT_TRUE(ZerosAt(fd, static_cast<std::int64_t>(head.size()), kHole));
    EXPECT_EQ(BytesAt(fd, holeEnd, newTail.size()), newTail);
    struct stat after {};
    ASSERT_EQ(fstat(fd, &after), 0);
    close(fd);
    // Where the file system made a hole of the zero bytes, the copy keeps it a hole.
    if (before.st_blocks * 512 < kHole / 2) {
        EXPECT_LT(after.st_blocks * 512, kHole / 2) << "the hole was written out";
    }
    EXPECT_EQ(reliability_test::PictureOf(dir()).size(), 2u) << "a file left over";
}

TEST_F(SettingsFaultsTest, InAFolderThatTakesNoNewFileOnlyAFileThatCanBeHeldIsRewritten) {
    // One inode for the folder and one for NGP.ini: no replacement can be made beside it.
    const auto disk = MountTmpfs("disk", "size=16m,nr_inodes=2");
    if (!disk) {
        GTEST_SKIP() << "this process may not mount a tmpfs (not root, or no mount namespace)";
    }
    const SettingsFile settings(*disk + "/NGP.ini");
    // A file that is as long after the write as before it.
    const auto fileOf = [](std::size_t length, char savelist) {
        std::string content = "[config]\nsavelist=";
        content += savelist;
        content += "\n[notes]\nn=";
        content += std::string(length - content.size() - 1, 'x');
        return content + "\n";
    };
    for (const std::size_t length : {core::kInPlaceRewriteLimit, core::kInPlaceRewriteLimit + 1}) {
        SCOPED_TRACE(length);
        WriteFile(settings.path(), fileOf(length, '1'));
        settings.writeString("config", "savelist", "0");
        const bool held = length <= core::kInPlaceRewriteLimit;
        const std::string text = ReadText(settings.path());
        // Compared whole, shown by its first lines.
        EXPECT_TRUE(text == fileOf(length, held ? '0' : '1')) << text.substr(0, 30);
    }
}

}  // namespace
