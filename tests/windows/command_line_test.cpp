// The Windows command line as the programs read it: the split with each argument's quotes,
// against the system's own split, and wildcards and "/?" given to the real program as a shell
// hands them over.
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/path.h"
#include "core/builder.h"
#include "core/fs/win32_command_line.h"
#include "core/settings_memory.h"
#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

TEST(CommandLineTest, SplitsAsTheSystemDoesAndTellsWhatWasQuoted) {
    struct Case {
        const wchar_t* line;
        std::vector<bool> quoted;  // after the program's name
    };
    const Case cases[] = {
        {L"prog *.ngp one.ngp", {false, false}},
        {L"prog \"*.ngp\" \"a b\" c", {true, true, false}},
        {L"\"C:\\Program Files\\p.exe\" x", {false}},
        {L"prog a\"*\"b \"\"", {true, true}},  // quotes in the middle count; "" is an empty one
        {L"prog a\\\"*.ngp", {false}},         // an escaped quote is a character, not a quote
        {L"prog \"a\\\\\" b", {true, false}},  // 2n backslashes before a quote give n
        {L"prog a\\\\b\\ c", {false, false}},  // backslashes without a quote stand
        {L"prog \"a\"\"b\" c", {true}},        // "" inside quotes: a quote, and the quotes end
        {L"prog\t\t*.gg  \t x", {false, false}},
        {L"prog", {}},
    };
    for (const Case& c : cases) {
        int count = 0;
        LPWSTR* system = CommandLineToArgvW(c.line, &count);
        ASSERT_NE(system, nullptr);
        const auto split = core::fs::SplitCommandLine(c.line);
        ASSERT_EQ(split.size(), static_cast<std::size_t>(count)) << base::FromFsPath(c.line);
        for (int i = 1; i < count; ++i) {
            EXPECT_EQ(split[i].text, system[i]) << base::FromFsPath(c.line) << " #" << i;
        }
        LocalFree(system);
        std::vector<bool> quoted;
        for (std::size_t i = 1; i < split.size(); ++i) {
            quoted.push_back(split[i].quoted);
        }
        EXPECT_EQ(quoted, c.quoted) << base::FromFsPath(c.line);
    }
}

class WildcardProgramTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        WriteFile(Path("pellicor.gba"), Pattern(1001, 1));
    }

    // Writes each game with its own bytes.
    void Games(const std::vector<std::string>& names) {
        std::uint8_t seed = 10;
        for (const std::string& name : names) {
            WriteFile(Path(name), Pattern(300 + seed, seed));
            ++seed;
        }
    }

    // The compilation the core makes of these games, in this order.
    Bytes Expected(const std::vector<std::string>& games) {
        core::SettingsMemory memory;
        std::vector<core::RomEntry> entries;
        for (const std::string& game : games) {
            const auto split = base::SplitPath(Path(game));
            auto entry = core::MakeRomEntry(std::make_shared<const std::string>(split->directory),
                                            split->fileName, memory);
            EXPECT_TRUE(entry) << game;
            entries.push_back(std::move(*entry));
        }
        std::vector<const core::RomEntry*> pointers;
        for (const core::RomEntry& entry : entries) {
            pointers.push_back(&entry);
        }
        const std::string output = Path("expected.gba");
        std::string none;
        core::BuildCompilation(core::kPellicorProfile, output, none, none, none, pointers, false,
                               false, core::SettingsFile(""), [](const core::BuildMessage&) {});
        return ReadBytes(output);
    }

    RunResult Run(const std::wstring& arguments) {
        return RunCommandLineIn(PellicorBuild(), arguments, dir());
    }
};

TEST_F(WildcardProgramTest, PatternsAreExpandedInTheirFolderSortedByName) {
    std::filesystem::create_directory(base::ToFsPath(Path("sub")));
    Games({"b.ngp", "A.NGP", "c.ngp", "\xC3\xA9t\xC3\xA9.ngp", "skip.gg", "sub\\Z.ngp",
           "sub\\y.ngp"});
    const RunResult all = Run(L" -o star.gba *.ngp");
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(ReadBytes(Path("star.gba")),
              Expected({"A.NGP", "b.ngp", "c.ngp", "\xC3\xA9t\xC3\xA9.ngp"}));

    // A sub-folder, a '?' that stands for a character beyond ASCII, both separators.
    const RunResult mixed = Run(L" -o mixed.gba sub\\*.ngp ?t?.NGP sub/Z.*");
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    EXPECT_EQ(ReadBytes(Path("mixed.gba")),
              Expected({"sub\\y.ngp", "sub\\Z.ngp", "\xC3\xA9t\xC3\xA9.ngp", "sub\\Z.ngp"}));
}

TEST_F(WildcardProgramTest, AQuotedOperandIsTakenAsItStandsAndAnUnmatchedPatternIsNamed) {
    Games({"one.ngp"});
    const RunResult quoted = Run(L" -o out.gba \"*.ngp\"");
    EXPECT_EQ(quoted.status, 1);
    EXPECT_NE(quoted.err.find("can't open '*.ngp'"), std::string::npos) << quoted.err;

    const RunResult none = Run(L" -o out.gba one.ngp *.gg");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "pellicor-build: error: no file matches '*.gg'\n");
    EXPECT_FALSE(std::filesystem::exists(base::ToFsPath(Path("out.gba"))));

    // Options' values are no GAMEs: a title with a star stays a title.
    const RunResult title = Run(L" -o out.gba --title *star* one.ngp");
    EXPECT_EQ(title.status, 0) << title.err;
}

TEST_F(WildcardProgramTest, SlashQuestionMarkPrintsTheHelp) {
    const RunResult help = Run(L" --help");
    const RunResult slash = Run(L" /?");
    EXPECT_EQ(slash.status, 0);
    EXPECT_EQ(slash.out, help.out);
    EXPECT_NE(slash.out.find("Usage: pellicor-build"), std::string::npos);
}

}  // namespace
}  // namespace cli_test
