// NGP.ini: reading and writing keys, whole-file rewrites, and the remembered list.
#include "core/settings_file.h"
#include "core/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <limits>
#include <optional>

#include "fixture.h"

namespace {

using namespace std::string_literals;
using core::SettingsFile;
using core_test::ReadText;
using core_test::WriteFile;

// Exercises the settings file class through the bytes on disk: each test puts exact text into an
// ini file in a temporary folder, calls the class, then compares either the value it returns or
// the whole file's text. Most tests are tables whose cases run one after another on the same
// NGP.ini, so each case has to overwrite or delete what the one before left there. That file is
// the only state the cases share. Writes are judged by reading the raw text back rather than
// through the class, so a changed blank or line end fails a case.
class SettingsFileTest : public core_test::TempDirTest {
  protected:
    SettingsFile Settings() const { return SettingsFile(Path("NGP.ini")); }
    // The text is on disk before the object exists, so a read sees it whether the class loads the
    // file when constructed or at each call.
    SettingsFile WithContent(std::string_view content) const {
        WriteFile(Path("NGP.ini"), content);
        return Settings();
    }
};

TEST_F(SettingsFileTest, MissingFileGivesEveryDefault) {
    const SettingsFile settings = Settings();
    EXPECT_EQ(settings.readInt(core::kSectionConfig, core::kKeySaveList, core::kSaveListDefault),
              1);
    EXPECT_EQ(settings.readInt(core::kSectionConfig, core::kKeyBiosGames, core::kBiosGamesDefault),
              0);
    for (const auto key : {core::kKeySmsBios, core::kKeyGgBios, core::kKeySplashFile}) {
        EXPECT_EQ(settings.readString(core::kSectionConfig, key, "", core::kPathCapacity), "");
    }
    EXPECT_EQ(settings.readString(core::kSectionConfig, core::kKeyLastDir, core::kLastDirDefault,
                                  core::kPathCapacity),
              ".");
    EXPECT_EQ(settings.readInt(core::kSectionRomList, core::kKeyCount, 0), 0);
    EXPECT_TRUE(core::ReadRememberedList(settings).empty());
    // The reads above must not create the file as a side effect.
    EXPECT_FALSE(core_test::Exists(Path("NGP.ini")));
}

TEST_F(SettingsFileTest, ReadingFindsKeysTheWayTheFileIsWritten) {
    struct Case {
        const char* what;
        std::string content;
        const char* expected;  // value of key "smsbios" in section "config"; null: missing
    };
    // The s suffix makes each text a std::string with its full length. Without it the case with a
    // NUL byte would end at /a and never put the junk behind the NUL into the file.
    const Case cases[] = {
        {"plain", "[config]\nsmsbios=/b/sms.bin\n"s, "/b/sms.bin"},
        {"names in any case", "[CONFIG]\nSmsBios=/x\n"s, "/x"},
        {"blanks around names and value", "  [ config ]  \n\t smsbios \t=  /a b  \n"s, "/a b"},
        {"value holding '='", "[config]\nsmsbios=a=b=c\n"s, "a=b=c"},
        {"empty value", "[config]\nsmsbios=\n"s, ""},
        {"CRLF line ends", "[config]\r\nother=1\r\nsmsbios=/crlf\r\n"s, "/crlf"},
        {"no final line end", "[config]\nsmsbios=/last"s, "/last"},
        {"first of duplicate keys", "[config]\nsmsbios=/one\nsmsbios=/two\n"s, "/one"},
        {"first section of its name only", "[config]\nx=1\n[config]\nsmsbios=/second\n"s, nullptr},
        {"key of another section", "[romlist]\nsmsbios=/r\n[config]\nggbios=/g\n"s, nullptr},
        {"key before every section", "smsbios=/none\n[config]\n"s, nullptr},
        {"line without '='", "[config]\nsmsbios\n"s, nullptr},
        {"NUL bytes end the value", "[config]\nsmsbios=/a\0junk\n"s, "/a"},
        {"byte order mark before the first section", "\xEF\xBB\xBF[config]\nsmsbios=/u\n"s, "/u"},
    };
    for (const Case& c : cases) {
        const SettingsFile settings = WithContent(c.content);
        // The default is a text that no case stores, which tells an absent key from an empty one:
        // "smsbios=" must give "", while a line without '=' must give "<missing>".
        EXPECT_EQ(settings.readString("config", "smsbios", "<missing>", core::kPathCapacity),
                  c.expected ? c.expected : "<missing>")
            << c.what;
    }
}

TEST_F(SettingsFileTest, ReadIntIsLenientAndClamped) {
    // Blanks are skipped, then a sign and digits are taken up to the first other character:
    // "12abc" gives 12, and "0x10" gives 0 because the x ends the number. Values outside 32 bits
    // stop at the nearest limit instead of wrapping.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {" 42 ", 42},
        {"0x10", 0},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& [value, number] : cases) {
        const SettingsFile settings = WithContent(std::string("[romlist]\ncount=") + value + "\n");
        // The default of -1 shows that it serves only for an absent key: "abc" and the empty value
        // are present and read as 0.
        EXPECT_EQ(settings.readInt("romlist", "count", -1), number) << value;
    }
}

TEST_F(SettingsFileTest, ReadStringCutsToItsCapacity) {
    const SettingsFile settings = WithContent("[config]\nlastdir=abcdefg\n");
    // The capacity counts one place for a terminator, so 5 leaves four characters: "abcdefg"
    // becomes "abcd". The default in the next check is cut by the same rule.
    EXPECT_EQ(settings.readString("config", "lastdir", ".", 5), "abcd");
    EXPECT_EQ(settings.readString("config", "missing", "defaultvalue", 5), "defa");
    const std::string longPath(5000, 'p');
    const SettingsFile longOne = WithContent("[config]\nsplashfile=" + longPath + "\n");
    EXPECT_EQ(longOne.readString("config", "splashfile", "", core::kPathCapacity),
              longPath.substr(0, 4095));
}

TEST_F(SettingsFileTest, WritingKeepsEveryOtherLineByteForByte) {
    struct Case {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // A new key goes straight after the last key line of its section, so ggbios lands before the
    // blank line and the comment, not after them. A value with a line break is refused whole, not
    // cut at the break: k stays 1, and no second section header gets into the file.
    const Case cases[] = {
        {"creates the file", "", "config", "lastdir", "/g",
         test_support::NewFileLines("[config]\nlastdir=/g\n")},
        {"present key keeps its place and other lines their text",
         "; kept\r\n[Config]\r\nsavelist=1\r\n LastDir = /old \r\nbiosgames=0\r\n", "config",
         "lastdir", "/new",
         "; kept\r\n[Config]\r\nsavelist=1\r\n LastDir = /new\r\nbiosgames=0\r\n"},
        {"new key after the last key line of its section",
         "[config]\nsavelist=1\n\n; comment\n[romlist]\ncount=0\n", "config", "ggbios", "",
         "[config]\nsavelist=1\nggbios=\n\n; comment\n[romlist]\ncount=0\n"},
        {"section without keys", "[romlist]\n[config]\nx=1\n", "romlist", "count", "2",
         "[romlist]\ncount=2\n[config]\nx=1\n"},
        {"new section at the end", "[config]\nsavelist=0", "romlist", "count", "3",
         "[config]\nsavelist=0\n[romlist]\ncount=3\n"},
        {"only the first key of duplicates changes", "[config]\nk=1\nk=2\n", "config", "k", "3",
         "[config]\nk=3\nk=2\n"},
        {"line breaks in a value are not written", "[config]\nk=1\n", "config", "k",
         "a\n[config]\nsmsbios=/evil", "[config]\nk=1\n"},
    };
    for (const Case& c : cases) {
        // In this table an empty text stands for no file at all, so the file is deleted and the
        // write has to create it.
        if (*c.before != '\0') {
            WriteFile(Path("NGP.ini"), c.before);
        } else {
            unlink(Path("NGP.ini").c_str());
        }
        Settings().writeString(c.section, c.key, c.value);
        EXPECT_EQ(ReadText(Path("NGP.ini")), c.after) << c.what;
    }
}

TEST_F(SettingsFileTest, WritingTheSameKeysAgainKeepsTheOrderOfLines) {
    const SettingsFile settings = Settings();
    const char* keys[] = {"savelist", "biosgames", "splashfile", "smsbios", "ggbios"};
    for (const char* key : keys) {
        settings.writeString("config", key, "1");
    }
    settings.writeString("config", "lastdir", "/g");
    // By now lastdir stands behind the five keys. Writing those five again must replace each in
    // place; a version that removed and appended them would move them behind lastdir and change
    // the text.
    const std::string first = ReadText(Path("NGP.ini"));
    for (const char* key : keys) {
        settings.writeString("config", key, "1");
    }
    EXPECT_EQ(ReadText(Path("NGP.ini")), first);
}

TEST_F(SettingsFileTest, WriteStringsEqualsWritingOneByOne) {
    // The list holds "0" twice, and "COUNT" matches "count" because names ignore case, so the
    // later value must win within one call. With the first text below, the section should end as
    // count=4, 1=/g/b, 5=/old/five, 0=/g/again, 2=/g/c: old lines stay in place and new keys
    // follow in the order they first appear.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"count", "3"}, {"0", "/g/a"},     {"2", "/g/c"},
        {"1", "/g/b"},  {"0", "/g/again"}, {"COUNT", "4"}};
    const std::optional<std::string> befores[] = {
        "[config]\nsavelist=1\n[romlist]\ncount=9\n1=/old/one\n5=/old/five\n",
        std::nullopt,  // no file at all
        "[romlist]\r\ncount=1\r\n0=/old",
        // The first line gets its end from the first write: the others' ends must follow it.
        "x=1\r",
    };
    for (const auto& before : befores) {
        // Both files are reset for each starting text, since the round before left its result in
        // them.
        for (const char* name : {"NGP.ini", "one_by_one.ini"}) {
            if (before) {
                WriteFile(Path(name), *before);
            } else {
                unlink(Path(name).c_str());
            }
        }
        for (const auto& [key, value] : keys) {
            // Each key gets its own object, so every write starts from what the previous one left
            // on disk.
            SettingsFile(Path("one_by_one.ini")).writeString("romlist", key, value);
        }
        Settings().writeStrings("romlist", keys);
        EXPECT_EQ(ReadText(Path("NGP.ini")), ReadText(Path("one_by_one.ini")))
            << before.value_or("no file");
    }
}

TEST_F(SettingsFileTest, AReplacedValueKeepsItsLineUpToTheValue) {
    struct Case {
        const char* what;
        std::string before;
        const char* key;
        const char* value;
        std::string after;
    };
    // The text up to the first character of the value stays, blanks behind the value go, and the
    // line end stays. In "k=   " the blanks count as standing before an empty value, so writing v
    // gives "k=   v". A final carriage return with no line feed after it is no line end, so it
    // goes with the old value.
    const Case cases[] = {
        {"the key's own spelling", "[Sec]\nkEy=old\n", "KEY", "new", "[Sec]\nkEy=new\n"},
        {"blanks around the name and after the '='", "[config]\n  SaveList =  0\n", "savelist", "1",
         "[config]\n  SaveList =  1\n"},
        {"tabs, and blanks behind the value go", "[config]\n\tlastdir\t=\t/old \t\r\n", "lastdir",
         "/new", "[config]\n\tlastdir\t=\t/new\r\n"},
        {"only the first '=' is kept", "[config]\nk = a=b\n", "k", "c", "[config]\nk = c\n"},
        {"an empty value", "[config]\nk=\nj=1\n", "k", "v", "[config]\nk=v\nj=1\n"},
        {"a value of blanks", "[config]\nk=   \r\n", "k", "v", "[config]\nk=   v\r\n"},
        {"written empty", "[config]\nk = old\n", "k", "", "[config]\nk = \n"},
        {"a zero byte in the old value", "[config]\nk=a\0b\n"s, "k", "v", "[config]\nk=v\n"},
        {"the last line, without an end", "[config]\nk= old", "k", "new", "[config]\nk= new"},
        {"a carriage return at the end was part of the value", "[config]\nk=old\r", "k", "new",
         "[config]\nk=new"},
        {"a long line", "[config]\n k =" + std::string(100000, 'o') + "\n", "k", "v",
         "[config]\n k =v\n"},
    };
    for (const Case& c : cases) {
        // The one text with its own section is addressed as "sec" against "[Sec]", so the
        // section's spelling must survive as the key's does.
        WithContent(c.before).writeString(c.before.starts_with("[Sec]") ? "sec" : "config", c.key,
                                          c.value);
        EXPECT_EQ(ReadText(Path("NGP.ini")), c.after) << c.what;
    }
}

TEST_F(SettingsFileTest, AddedLinesEndAsTheFirstLineOfTheFile) {
    using KeyValues = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        const char* before;  // null: no file
        const char* section;
        KeyValues keys;
        std::string after;
    };
    // Only added lines, and a last line that lacked an end, take the first line's end; existing
    // ends stay even when mixed. In "x\r\r\n" the end is CR LF and the first CR is text. Likewise
    // "k=v\r" at the end of a CRLF file keeps its CR and gains CR LF, giving "k=v\r\r\n". With no
    // line end to copy, the expected text comes from NewFileLines.
    const Case cases[] = {
        {"a key in a CRLF file",
         "[config]\r\nsavelist=1\r\n",
         "config",
         {{"biosgames", "0"}},
         "[config]\r\nsavelist=1\r\nbiosgames=0\r\n"},
        {"a section in a CRLF file",
         "[config]\r\nsavelist=1\r\n",
         "romlist",
         {{"count", "1"}, {"0", "/g"}},
         "[config]\r\nsavelist=1\r\n[romlist]\r\ncount=1\r\n0=/g\r\n"},
        {"the last line without an end",
         "[config]\r\nsavelist=1",
         "config",
         {{"k", "v"}},
         "[config]\r\nsavelist=1\r\nk=v\r\n"},
        {"the first line decides",
         "[config]\nsavelist=1\r\n",
         "config",
         {{"k", "v"}},
         "[config]\nsavelist=1\r\nk=v\n"},
        {"the first line decides, CRLF",
         "; notes\r\n[config]\nsavelist=1\n",
         "config",
         {{"k", "v"}},
         "; notes\r\n[config]\nsavelist=1\nk=v\r\n"},
        {"a first line ending in CR LF after a carriage return",
         "x\r\r\n",
         "config",
         {{"k", "v"}},
         "x\r\r\n[config]\r\nk=v\r\n"},
        {"a new file",
         nullptr,
         "config",
         {{"k", "v"}},
         test_support::NewFileLines("[config]\nk=v\n")},
        {"an empty file",
         "",
         "config",
         {{"k", "v"}},
         test_support::NewFileLines("[config]\nk=v\n")},
        {"a single line without an end",
         "[config]",
         "config",
         {{"k", "v"}},
         test_support::NewFileLines("[config]\nk=v\n")},
        {"a last line ending in a carriage return keeps it",
         "[config]\r\nk=v\r",
         "config",
         {{"j", "1"}},
         "[config]\r\nk=v\r\r\nj=1\r\n"},
        {"... unless its value is replaced",
         "[config]\nk=old\r",
         "config",
         {{"k", "new"}, {"j", "1"}},
         "[config]\nk=new\nj=1\n"},
    };
    for (const Case& c : cases) {
        // Unlike the earlier write table, null and empty differ here: null deletes the file, while
        // "" leaves one of zero length.
        if (c.before != nullptr) {
            WriteFile(Path("NGP.ini"), c.before);
        } else {
            unlink(Path("NGP.ini").c_str());
        }
        Settings().writeStrings(c.section, c.keys);
        EXPECT_EQ(ReadText(Path("NGP.ini")), c.after) << c.what;
    }
}

TEST_F(SettingsFileTest, RewriteIsWholeKeepsTheModeAndFollowsALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and modes are POSIX only";
#else
    ASSERT_TRUE(std::filesystem::create_directory(Path("real")));
    WriteFile(Path("real/NGP.ini"), "[config]\r\nsavelist=0\r\n");
    // With the common umask of 022 a newly created file would get 0644, so 0640 shows whether a
    // replacement file takes over the old mode.
    ASSERT_EQ(chmod(Path("real/NGP.ini").c_str(), 0640), 0);
    // A relative link target is resolved from the folder holding the link, so it names the file in
    // real/ whatever the working directory is.
    ASSERT_EQ(symlink("real/NGP.ini", Path("NGP.ini").c_str()), 0);

    Settings().writeString("config", "biosgames", "1");

    struct stat link {};
    // lstat describes the link itself, where stat below follows it. A rewrite that renamed a new
    // file over the link would leave a regular file here.
    ASSERT_EQ(lstat(Path("NGP.ini").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    struct stat real {};
    ASSERT_EQ(stat(Path("real/NGP.ini").c_str(), &real), 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(real.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadText(Path("real/NGP.ini")), "[config]\r\nsavelist=0\r\nbiosgames=1\r\n");
    // One name in the target's folder, and just the link and that folder in the outer one, show
    // that no temporary file stays behind in either.
    EXPECT_EQ(core_test::ListFolder(Path("real")), std::vector<std::string>{"NGP.ini"});
    EXPECT_EQ(core_test::ListFolder(dir()), (std::vector<std::string>{"NGP.ini", "real"}));
#endif
}

TEST_F(SettingsFileTest, WritesThatCannotHappenLeaveEverythingAsItWas) {
    // A folder where the file should be, and a folder that does not exist.
    ASSERT_TRUE(std::filesystem::create_directory(Path("NGP.ini")));
    Settings().writeString("config", "savelist", "0");
    // The failed write must not leave a temporary file inside the folder that has the file's name.
    EXPECT_EQ(core_test::ListFolder(Path("NGP.ini")), std::vector<std::string>{});
    SettingsFile(Path("nowhere/NGP.ini")).writeString("config", "savelist", "0");
    // A write does not create the missing parent folder.
    EXPECT_FALSE(core_test::Exists(Path("nowhere")));
    // Reading a path that is a folder gives the caller's default, as for a missing file.
    EXPECT_EQ(Settings().readInt("config", "savelist", 7), 7);
}

TEST_F(SettingsFileTest, FolderThatTakesNoTemporaryFileIsRewrittenInPlace) {
#ifdef _WIN32
    GTEST_SKIP() << "folder permission bits are POSIX only";
#else
    if (geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind root";
    }
    ASSERT_TRUE(std::filesystem::create_directory(Path("locked")));
    const SettingsFile settings(Path("locked/NGP.ini"));
    WriteFile(settings.path(), "[config]\nsavelist=1\n");
    // Without write permission on the folder no file can be created or renamed in it, but the
    // existing file can still be opened for writing.
    ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
    settings.writeString("config", "savelist", "0");
    // Write permission comes back before the check, because the folder's entries cannot be deleted
    // without it.
    chmod(Path("locked").c_str(), 0755);
    EXPECT_EQ(ReadText(settings.path()), "[config]\nsavelist=0\n");
#endif
}

TEST_F(SettingsFileTest, NulBytesAndVeryLongLinesDoNotBreakReadingOrWriting) {
    const std::string longLine(1 << 20, 'z');
    std::string content = "[config]\nnoise=" + longLine + "\n";
    // The length of 7 counts "bin=" and three zero bytes; without it the string would end at the
    // first zero.
    content += std::string("bin=\0\0\0", 7) + "\n";
    content += "smsbios=/bios\n";
    const SettingsFile settings = WithContent(content);
    EXPECT_EQ(settings.readString("config", "smsbios", "", core::kPathCapacity), "/bios");
    settings.writeString("config", "ggbios", "/gg");
    // The added key follows smsbios, the section's last key line, and all before it, zero bytes
    // included, must come back unchanged.
    EXPECT_EQ(ReadText(settings.path()), content + "ggbios=/gg\n");
    // The capacity of 2097152 exceeds the 1048576 characters of the value, so nothing is cut.
    EXPECT_EQ(settings.readString("config", "noise", "", 1 << 21), longLine);
}

TEST_F(SettingsFileTest, RememberedListRules) {
    struct Case {
        const char* what;
        const char* content;
        std::vector<std::string> paths;
    };
    // In the first case count=3 admits keys 0, 1 and 2: key 1 is absent and skipped, key 3 is out
    // of range, and /g/a comes first although its line stands later. Names must match exactly, so
    // 01, +1 and 1x do not stand for 1. The case with the largest 32-bit count would take very
    // long if every number below it were looked up in the file.
    const Case cases[] = {
        {"keys 0 to count - 1 in key order, gaps skipped",
         "[romlist]\n2=/g/c\ncount=3\n0=/g/a\n3=/g/beyond\n",
         {"/g/a", "/g/c"}},
        {"count 0", "[romlist]\ncount=0\n0=/g/a\n", {}},
        {"negative count", "[romlist]\ncount=-4\n0=/g/a\n", {}},
        {"no count", "[romlist]\n0=/g/a\n", {}},
        {"names in any case, blanks around them", "[ROMLIST]\n COUNT = 2 \n 1 = /g/b \n", {"/g/b"}},
        {"first of duplicate keys", "[romlist]\ncount=1\n0=/first\n0=/second\n", {"/first"}},
        {"only exact decimal names", "[romlist]\ncount=5\n01=/a\n+1=/b\n 1x=/c\n1=/d\n", {"/d"}},
        {"first romlist section only",
         "[romlist]\ncount=2\n0=/a\n[config]\n[romlist]\n1=/b\n",
         {"/a"}},
        {"bare names are handed back",
         "[romlist]\ncount=2\n0=bare.ngp\n1=/g/b\n",
         {"bare.ngp", "/g/b"}},
        {"huge count costs nothing", "[romlist]\ncount=2147483647\n7=/g/h\n", {"/g/h"}},
        {"CRLF file", "[romlist]\r\ncount=1\r\n0=/g/a\r\n", {"/g/a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ReadRememberedList(WithContent(c.content)), c.paths) << c.what;
    }
    const std::string longPath(5000, 'p');
    // Each remembered path is cut to 4095 characters, the same limit as a path read by readString.
    EXPECT_EQ(core::ReadRememberedList(WithContent("[romlist]\ncount=1\n0=" + longPath + "\n")),
              std::vector<std::string>{longPath.substr(0, 4095)});
}

}  // namespace
