// NGP.ini written by an older Windows program, in the system's ANSI code page: its paths name
// the files they meant, for the command line's --settings and for the core's reads; values the
// program writes are UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "core/fs/file_system.h"
#include "core/settings.h"
#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

// Wine takes its system locale from the environment; en-US and the other Western locales give
// cp1252, whose 0xE9 is 'é' and 0x80 the euro sign.
TEST(AnsiSettingsTest, ValuesThatAreNotUtf8AreReadInTheAnsiCodePage) {
    struct Case {
        std::string stored;
        std::string read;
    };
    const Case cases[] = {
        {"C:\\Games\\caf\xE9.ngp", "C:\\Games\\caf\xC3\xA9.ngp"},
        {"\x80 \xC9t\xE9", "\xE2\x82\xAC \xC3\x89t\xC3\xA9"},
        {"C:\\Games\\caf\xC3\xA9.ngp", "C:\\Games\\caf\xC3\xA9.ngp"},  // UTF-8 stays
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::fs::FromSettingsText(c.stored), c.read) << c.stored;
    }
}

class AnsiSettingsFileTest : public ProgramTest {};

TEST_F(AnsiSettingsFileTest, TheCommandLineBuildsWhatAnOlderProgramsSettingsName) {
    // The files by their real names; NGP.ini names them in cp1252.
    const std::string game = Path("caf\xC3\xA9.ngp");
    const std::string bios = Path("b\xC3\xADos.bin");
    const std::string splash = Path(
        "\xC3\xA9"
        "cran.bin");
    WriteFile(Path("pellicor.gba"), Pattern(1001, 1));
    WriteFile(game, Pattern(3000, 2));
    WriteFile(bios, Pattern(256, 3));
    WriteFile(splash, Pattern(76800, 4));
    const std::string ansiDir = dir();  // ASCII: the same bytes in either reading
    const std::string ini = "[config]\r\nsavelist=1\r\nbiosgames=0\r\nsplashfile=" + ansiDir +
                            "\\\xE9"
                            "cran.bin\r\nsmsbios=" +
                            ansiDir +
                            "\\b\xEDos.bin\r\n"
                            "ggbios=\r\n[romlist]\r\ncount=1\r\n0=" +
                            ansiDir + "\\caf\xE9.ngp\r\n";
    WriteFile(Path("NGP.ini"), ini);

    const core::SettingsFile settings(Path("NGP.ini"));
    EXPECT_EQ(settings.readString("config", "smsbios", "", core::kPathCapacity), bios);
    EXPECT_EQ(core::ReadRememberedList(settings), std::vector<std::string>{game});

    const RunResult run = RunHere(PellicorBuild(), {"--settings", "NGP.ini", "-o", "out.gba"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(Path("out.gba")).size(), 1004 + 76800 + 64 + 256 + 64 + 3000);
    EXPECT_EQ(ReadText(Path("NGP.ini")), ini);  // --settings only reads

    // A value the program writes is UTF-8; the others keep their bytes.
    settings.writeString("config", "ggbios", bios);
    std::string written = ini;
    written.replace(written.find("ggbios=") + 7, 0, bios);
    EXPECT_EQ(ReadText(Path("NGP.ini")), written);
}

}  // namespace
}  // namespace cli_test
