// Wildcards in GAME operands: the matching of names, and the expansion of a command line's GAMEs
// in the operand's folder, sorted without regard to case, quoted ones left alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/path.h"
#include "cli/game_patterns.h"
#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

TEST(GamePatternsTest, NamesMatchByWholeCharactersIgnoringCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"one.ngp", "*.ngp", true},
        {"ONE.NGP", "*.ngp", true},
        {"one.ngpx", "*.ngp", false},
        {"one.ngp.bak", "*.ngp", false},
        {"one.ngp", "o?e.*", true},
        {"oe.ngp", "o?e.*", false},
        {"caf\xC3\xA9.ngp", "caf?.ngp", true},  // '?' is one character, not one byte
        {"CAF\xC3\x89.NGP", "caf\xC3\xA9*", true},
        {"noext", "*.*", true},  // as on Windows, "*.*" is every name
        {"noext", "noext.*", true},
        {"a.b", "*.", false},
        {"", "*", true},
        {"abc", "a*b*c*", true},
        {"aXbXc", "a*c", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cli::MatchesPattern(c.name, c.pattern), c.matches)
            << "'" << c.name << "' against '" << c.pattern << "'";
    }
}

class GamePatternsExpandTest : public ProgramTest {
  protected:
    static std::vector<std::string> PathsOf(const std::vector<cli::GameArgument>& games) {
        std::vector<std::string> paths;
        for (const cli::GameArgument& game : games) {
            paths.push_back(game.path);
        }
        return paths;
    }
};

TEST_F(GamePatternsExpandTest, PatternsBecomeTheirFilesSortedAndLiteralsStay) {
    for (const char* name : {"b.ngp", "A.ngp", "c.NGP", "\xC3\xA9t\xC3\xA9.ngp", "x.gg"}) {
        WriteFile(Path(name), "game");
    }
    std::filesystem::create_directory(base::ToFsPath(Path("sub")));
    std::filesystem::create_directory(base::ToFsPath(Path("folder.ngp")));  // not a file
    WriteFile(Path(Native("sub/Z.ngp")), "game");
    WriteFile(Path(Native("sub/y.ngp")), "game");
    cli::GameOptions pal;
    pal.pal = true;
    std::vector<cli::GameArgument> games = {
        {"*.ngp", pal, 0},
        {"*.gg", {}, 1},  // literal: taken as it stands
        {Native("sub/*.ngp"), {}, 2},
        {"x.gg", {}, 3},
    };
    ASSERT_EQ(cli::ExpandGamePatterns(games, {false, true, false, false}), std::nullopt);
    const std::vector<std::string> expected = {"A.ngp",
                                               "b.ngp",
                                               "c.NGP",
                                               "\xC3\xA9t\xC3\xA9.ngp",
                                               "*.gg",
                                               Native("sub/y.ngp"),
                                               Native("sub/Z.ngp"),
                                               "x.gg"};
    EXPECT_EQ(PathsOf(games), expected);
    // The options written before a pattern are for the first of its files, as after a shell's.
    EXPECT_TRUE(games[0].options.pal);
    EXPECT_FALSE(games[1].options.pal);
}

TEST_F(GamePatternsExpandTest, APatternThatMatchesNothingIsNamed) {
    WriteFile(Path("one.ngp"), "game");
    for (const std::string& pattern : {std::string("*.gg"), Native("missing/*.ngp")}) {
        std::vector<cli::GameArgument> games = {{"one.ngp", {}, 0}, {pattern, {}, 1}};
        EXPECT_EQ(cli::ExpandGamePatterns(games, {false, false}),
                  "no file matches '" + pattern + "'");
    }
}

}  // namespace
}  // namespace cli_test
