// The command line parsed into its record: accepted forms, per-game scope and usage errors.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cli {
namespace {

// Feeds argument lists to ParseOptions and reads back the ParseResult: the filled options record
// when ok() holds, otherwise the error text. Taking a vector lets each test write its command line
// as a braced list, which starts straight at the first argument with no program name before it.
// The lists hold views, so the literals or named strings behind them must outlive the call. Tests
// share no state, and those with many inputs loop over a table of rows. IsStorableTitle is the one
// function also called directly, for byte sequences that decide whether a title can be kept.
ParseResult Parse(std::vector<std::string_view> args) {
    return ParseOptions(args);
}

// Each row spells the same build differently, so one set of expectations serves all three. The
// short -o takes its value glued on with no equals sign, while long options attach theirs with
// one; -o and --output fill the same field.
TEST(OptionsTest, ValuesAttachedOrSeparate) {
    for (const auto& args : std::vector<std::vector<std::string_view>>{
             {"-o", "out.gba", "--splash", "s.bin", "--bios1", "b1", "--bios2", "b2", "g.ngp"},
             {"-oout.gba", "--splash=s.bin", "--bios1=b1", "--bios2=b2", "g.ngp"},
             {"--output=out.gba", "--splash", "s.bin", "--bios1=b1", "--bios2", "b2", "g.ngp"},
         }) {
        const ParseResult result = Parse(args);
        // ASSERT leaves the test at once, so the fields of a failed parse are never compared and
        // the parser's own message is what gets printed.
        ASSERT_TRUE(result.ok()) << result.error;
        // No option here asks for another mode, which makes Build the outcome of a plain command
        // line.
        EXPECT_EQ(result.options.command, Command::Build);
        EXPECT_EQ(result.options.output, "out.gba");
        EXPECT_EQ(result.options.splash, "s.bin");
        EXPECT_EQ(result.options.bios1, "b1");
        EXPECT_EQ(result.options.bios2, "b2");
        // The size has to be asserted, not just expected, because the next line indexes element 0.
        ASSERT_EQ(result.options.games.size(), 1u);
        EXPECT_EQ(result.options.games[0].path, "g.ngp");
    }
}

TEST(OptionsTest, PerGameOptionsReachOnlyTheNextGame) {
    // Options are gathered until a GAME arrives, then belong to that GAME alone. The five before
    // a.ngp go to it, b.ngp follows directly and gets none, and c.ngp gets just the --machine that
    // stands between it and b.ngp.
    const ParseResult result =
        Parse({"-o", "o", "--title", "First", "--pal", "--machine=sms2", "--follow-mem",
               "--follow-value", "42", "a.ngp", "b.ngp", "--machine", "gamegear", "c.ngp"});
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.options.games.size(), 3u);
    const GameOptions& a = result.options.games[0].options;
    EXPECT_EQ(a.title, "First");
    EXPECT_TRUE(a.pal);
    EXPECT_EQ(a.machine, Machine::Sms2);
    EXPECT_TRUE(a.followMem);
    EXPECT_EQ(a.followValue, 42);
    // An empty options record shows that nothing set for a.ngp was carried over to the game after
    // it.
    EXPECT_TRUE(result.options.games[1].options.empty());
    EXPECT_EQ(result.options.games[2].options.machine, Machine::GameGear);
    // c.ngp has an option of its own, so empty() cannot be used here; --pal from the first game
    // must still be absent.
    EXPECT_FALSE(result.options.games[2].options.pal);
}

TEST(OptionsTest, DoubleDashEndsOptions) {
    // After the double dash, --title is a file name and does not take the "-" behind it as a
    // value, so two games result. The --pal given before the dashes is still waiting and reaches
    // the first of them.
    const ParseResult result = Parse({"-o", "o", "--pal", "--", "--title", "-"});
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.options.games.size(), 2u);
    EXPECT_EQ(result.options.games[0].path, "--title");
    EXPECT_TRUE(result.options.games[0].options.pal);
    EXPECT_EQ(result.options.games[1].path, "-");
}

TEST(OptionsTest, SettingsAloneNeedsNoGameAndEmptyPathsMeanNone) {
    // With --settings the list may lack a GAME, whereas -o alone without one is refused in
    // UsageErrors. The attached form --splash= passes an empty value and is accepted, unlike
    // --output=, which needs a file name.
    const ParseResult result = Parse({"--settings", "NGP.ini", "--each", "out", "--splash="});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.options.settings, "NGP.ini");
    EXPECT_EQ(result.options.eachFolder, "out");
    EXPECT_EQ(result.options.splash, "");
    // An option that was not given stays without a value, which keeps it apart from one given as
    // empty.
    EXPECT_FALSE(result.options.bios1.has_value());
    EXPECT_TRUE(result.options.games.empty());
}

TEST(OptionsTest, HelpVersionAndList) {
    // Help is chosen although an output stands before it and an unknown option after it.
    EXPECT_EQ(Parse({"-o", "o", "--help", "--bogus"}).options.command, Command::Help);
    EXPECT_EQ(Parse({"-h"}).options.command, Command::Help);
    EXPECT_EQ(Parse({"--version"}).options.command, Command::Version);
    const ParseResult list = Parse({"--list=c.gba"});
    ASSERT_TRUE(list.ok()) << list.error;
    EXPECT_EQ(list.options.command, Command::List);
    EXPECT_EQ(list.options.listFile, "c.gba");
}

TEST(OptionsTest, ListAndExtractTakeTheEmulatorImageAndTheirOwnOptions) {
    // The file follows --list directly here, and --json and --emulator are among the options this
    // mode accepts.
    ParseResult result = Parse({"--list", "c.gba", "--json", "--emulator=emu.gba"});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.options.command, Command::List);
    EXPECT_EQ(result.options.listFile, "c.gba");
    EXPECT_TRUE(result.options.json);
    EXPECT_EQ(result.options.emulator, "emu.gba");

    result = Parse({"--extract", "out", "--force", "c.gba"});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.options.command, Command::Extract);
    EXPECT_EQ(result.options.extractFolder, "out");
    // Extract keeps the compilation it reads in listFile, the same field --list uses, while the
    // value of --extract goes to extractFolder. The file therefore must not show up among the
    // games.
    EXPECT_EQ(result.options.listFile, "c.gba");
    EXPECT_TRUE(result.options.force);
    EXPECT_TRUE(result.options.games.empty());

    // --emulator is not tied to the reading modes: an ordinary build takes it too.
    result = Parse({"-o", "o", "--emulator", "e.gba", "g"});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.options.emulator, "e.gba");
}

// --list, --extract DIR and --manifest FILE are modes: the compilation they read is the one
// argument that is no option's value, wherever it stands among the options.
TEST(OptionsTest, ModesTakeTheirFileWhereverItStands) {
    // A file may come before its mode, as in "c.gba --list", so a free argument cannot be settled
    // as a GAME or a FILE until the mode is known. In "--list --emulator e.gba c.gba" the first
    // name is the value of --emulator, leaving c.gba as the one free argument. The double dash
    // lets a file name start with a dash.
    const struct {
        std::vector<std::string_view> args;
        Command command;
        std::string_view file;
        bool json;
    } cases[] = {
        {{"--list", "c.gba", "--json"}, Command::List, "c.gba", true},
        {{"--list", "--json", "c.gba"}, Command::List, "c.gba", true},
        {{"c.gba", "--list"}, Command::List, "c.gba", false},
        {{"--json", "--verify", "--list", "c.gba"}, Command::List, "c.gba", true},
        {{"--list", "--emulator", "e.gba", "c.gba"}, Command::List, "c.gba", false},
        {{"--list", "--", "-c.gba"}, Command::List, "-c.gba", false},
        {{"--force", "c.gba", "--extract", "d"}, Command::Extract, "c.gba", false},
        {{"--extract=d", "c.gba", "--force"}, Command::Extract, "c.gba", false},
    };
    for (const auto& c : cases) {
        const ParseResult result = Parse(c.args);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.options.command, c.command) << c.file;
        EXPECT_EQ(result.options.listFile, c.file);
        EXPECT_EQ(result.options.json, c.json) << c.file;
        // The free argument must land in listFile alone; left in games as well, it would count as
        // something to build.
        EXPECT_TRUE(result.options.games.empty());
    }
    // A manifest run needs -o but no GAME, and its options may stand ahead of --manifest itself.
    const ParseResult manifest = Parse({"--verify", "-o", "o.gba", "--force", "--manifest", "m"});
    ASSERT_TRUE(manifest.ok()) << manifest.error;
    EXPECT_EQ(manifest.options.manifest, "m");
    EXPECT_TRUE(manifest.options.force);
    const ParseResult build = Parse({"--force", "-o", "o.gba", "g"});
    ASSERT_TRUE(build.ok()) << build.error;
    EXPECT_TRUE(build.options.force);
}

// An option of one value given twice is a usage error: the second would silently win, and a
// forgotten name turns a game into the output. A per-game option counts once per GAME.
TEST(OptionsTest, AnOptionOfOneValueGivenTwiceIsAUsageError) {
    // Being given is what counts, not the value: --settings a twice is refused though both agree,
    // and --splash= after --splash s is refused though the second is empty. Two spellings of one
    // setting clash as well, -o with --output and --title with --title-escaped, and the message
    // then names both.
    const struct {
        std::vector<std::string_view> args;
        std::string_view error;
    } cases[] = {
        {{"-o", "a.gba", "-o", "b.gba", "g"}, "-o is given twice ('a.gba' and 'b.gba')"},
        {{"-oa.gba", "--output=b.gba", "g"}, "-o and --output are both given ('a.gba' and"},
        {{"--each", "d", "--each", "e", "g"}, "--each is given twice"},
        {{"-o", "o", "--splash", "s", "--splash=", "g"}, "--splash is given twice ('s' and '')"},
        {{"-o", "o", "--bios1", "a", "--bios1", "b", "g"}, "--bios1 is given twice"},
        {{"-o", "o", "--emulator", "a", "--emulator", "b", "g"}, "--emulator is given twice"},
        {{"-o", "o", "--settings", "a", "--settings", "a", "g"}, "--settings is given twice"},
        {{"-o", "o", "--split", "4M", "--split", "8M", "g"}, "--split is given twice"},
        {{"--manifest", "a", "--manifest", "b", "-o", "o"}, "--manifest is given twice"},
        {{"--extract", "d", "--extract", "e", "c.gba"}, "--extract is given twice"},
        {{"-o", "o", "--title", "A", "--title", "B", "g"}, "--title is given twice for one GAME"},
        {{"-o", "o", "--title=x", "--title-escaped=y", "g"},
         "--title and --title-escaped are both given for one GAME"},
        {{"-o", "o", "--machine", "sms", "--machine", "gamegear", "g"},
         "--machine is given twice for one GAME"},
        {{"-o", "o", "--follow-value", "1", "--follow-value", "2", "g"},
         "--follow-value is given twice for one GAME ('1' and '2'): it takes one value"},
    };
    for (const auto& c : cases) {
        const ParseResult result = Parse(c.args);
        EXPECT_FALSE(result.ok()) << c.error;
        EXPECT_NE(result.error.find(c.error), std::string::npos)
            << "got \"" << result.error << "\", expected it to hold \"" << c.error << "\"";
    }
    // The same per-game option for two GAMEs, and options without a value given twice, are fine.
    EXPECT_TRUE(Parse({"-o", "o", "--title", "A", "a", "--title", "B", "b"}).ok());
    // Both --pal stand before the same GAME, so the once per GAME limit concerns per-game options
    // that take a value, not switches.
    EXPECT_TRUE(Parse({"-o", "o", "--bios-games", "--bios-games", "--pal", "--pal", "g"}).ok());
    EXPECT_TRUE(Parse({"--list", "--json", "--json", "c.gba"}).ok());
}

TEST(OptionsTest, EscapedTitlesTakeAnyBytes) {
    const ParseResult result = Parse(
        {"-o", "o", "--title-escaped", "caf\\xE9 \\\"q\\\" \\\\", "a", "--title-escaped=y", "b"});
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.options.games.size(), 2u);
    EXPECT_EQ(result.options.games[0].options.title, "caf\xE9 \"q\" \\");
    EXPECT_EQ(result.options.games[1].options.title, "y");
    // The limit applies after decoding: the four characters \xFF become one byte, and 1 + 30 makes
    // 31, although the argument itself is 34 characters long.
    const std::string thirtyOne = "\\xFF" + std::string(30, 'x');
    EXPECT_TRUE(Parse({"-o", "o", "--title-escaped", thirtyOne, "g"}).ok());
}

TEST(OptionsTest, FollowValueAndTitleLimits) {
    // Both ends of the range are included. Leading zeros do not switch to octal: 0010 gives 10,
    // not 8.
    const struct {
        const char* option;
        int value;
    } followValues[] = {{"--follow-value=0", 0},
                        {"--follow-value=9999", 9999},
                        {"--follow-value=007", 7},
                        {"--follow-value=0010", 10}};
    for (const auto& c : followValues) {
        const ParseResult result = Parse({"-o", "o", c.option, "g"});
        ASSERT_TRUE(result.ok()) << c.option << ": " << result.error;
        ASSERT_EQ(result.options.games.size(), 1u) << c.option;
        EXPECT_EQ(result.options.games[0].options.followValue, c.value) << c.option;
    }
    // 31 bytes is the longest title accepted; UsageErrors tries 32. An empty title is allowed too.
    const std::string thirtyOne(31, 'x');
    EXPECT_TRUE(Parse({"-o", "o", "--title", thirtyOne, "g"}).ok());
    EXPECT_TRUE(Parse({"-o", "o", "--title=", "g"}).ok());

    // Whole UTF-8 characters up to 31 bytes pass; a character cut short, or any byte that is
    // not UTF-8, does not.
    EXPECT_TRUE(IsStorableTitle(std::string(29, 'x') + "\xC3\xA9"));
    // Bytes are counted, not characters: 27 plus the four bytes of this one character make 31.
    EXPECT_TRUE(IsStorableTitle(std::string(27, 'x') + "\xF0\x9F\x98\x80"));
    // E9 opens a three-byte character, but the exclamation mark after it is no continuation byte.
    EXPECT_FALSE(IsStorableTitle("caf\xE9!"));
    // A continuation byte cannot start a character. The literal is split because a hex escape
    // swallows every hex digit after it, and a, b and c are hex digits.
    EXPECT_FALSE(
        IsStorableTitle("\x80"
                        "abc"));
    // An overlong encoding of the slash: lead and continuation bytes look well formed, yet UTF-8
    // forbids the longer form.
    EXPECT_FALSE(IsStorableTitle("\xC0\xAF"));
    // Only 31 characters, but 30 + 2 is 32 bytes, one over the limit.
    EXPECT_FALSE(IsStorableTitle(std::string(30, 'x') + "\xC3\xA9"));
    EXPECT_FALSE(IsStorableTitle("abc\xC3"));
    EXPECT_FALSE(IsStorableTitle("abc\xE2\x82"));
    // F0 announces four bytes and only three are there; here the character is cut short by another
    // letter, not by the end of the string as in the two cases above.
    EXPECT_FALSE(IsStorableTitle("a\xF0\x9F\x98z"));
}

TEST(OptionsTest, UsageErrors) {
    // These strings need names because the table stores views of them; a temporary would be gone
    // before the loop parses its row.
    const std::string thirtyTwo(32, 'x');
    // One decoded byte plus 31 makes 32, the shortest length that must fail.
    const std::string thirtyTwoEscaped = "\\xFF" + std::string(31, 'x');
    // Some rows pin down which of several errors is reported. In "--follow-value -1" the dash does
    // not start an option: -1 is taken as the value and fails the range. The twenty nines exceed
    // 64 bits and must still end as a range error, not wrap into a valid number. For --list, an
    // attached file and a free one count together, so "--list=c.gba g.ngp" has one too many.
    const struct {
        std::vector<std::string_view> args;
        std::string_view error;  // a part of the message
    } cases[] = {
        {{}, "-o OUT or --each DIR"},
        {{"g.ngp"}, "-o OUT or --each DIR"},
        {{"-o", "o"}, "no GAME"},
        {{"-o", "o", "--each", "d", "g"}, "cannot be used together"},
        {{"-o", "o", "--frobnicate", "g"}, "unknown option --frobnicate"},
        {{"-o", "o", "-x", "g"}, "unknown option -x"},
        {{"-o"}, "option -o needs a value"},
        {{"-o", "o", "g", "--title"}, "option --title needs a value"},
        {{"-o", "o", "--pal=yes", "g"}, "option --pal takes no value"},
        {{"-o", "o", "g", "--pal"}, "--pal applies to the GAME after it"},
        {{"-o", "o", "--title", thirtyTwo, "g"}, "at most 31 bytes"},
        {{"-o", "o", "--title", "split\xE2\x82", "g"}, "whole UTF-8 characters"},
        {{"-o", "o", "--machine", "nes", "g"}, "sms, sms2 or gamegear"},
        {{"-o", "o", "--machine", "SMS", "g"}, "sms, sms2 or gamegear"},
        {{"-o", "o", "--follow-value", "10000", "g"}, "0 to 9999"},
        {{"-o", "o", "--follow-value", "-1", "g"}, "0 to 9999"},
        {{"-o", "o", "--follow-value", "+5", "g"}, "0 to 9999"},
        {{"-o", "o", "--follow-value", "12a", "g"}, "0 to 9999"},
        {{"-o", "o", "--follow-value", "", "g"}, "0 to 9999"},
        {{"-o", "o", "--follow-value", "99999999999999999999", "g"}, "0 to 9999"},
        {{"--output=", "g"}, "needs a file name"},
        {{"--list", "c.gba", "--pal"}, "--list takes no other option"},
        {{"--list", "c.gba", "g.ngp"}, "--list takes one FILE"},
        {{"--list"}, "--list takes one FILE"},
        {{"--list=c.gba", "g.ngp"}, "--list takes one FILE"},
        {{"--list="}, "option --list needs a file name"},
        {{"-o", "o", "--list", "c.gba"}, "--list takes no other option"},
        {{"--list", "c.gba", "--force"}, "--list takes no other option"},
        {{"--list", "c.gba", "--extract", "d"}, "cannot be used together"},
        {{"--extract", "d"}, "takes one FILE"},
        {{"--extract", "d", "a.gba", "b.gba"}, "takes one FILE"},
        {{"--extract", "d", "--json", "a.gba"}, "--extract takes no other option"},
        {{"--extract", "d", "--pal", "a.gba"}, "--extract takes no other option"},
        {{"--extract="}, "--extract needs a folder"},
        {{"--emulator=", "--list", "c"}, "--emulator needs a file name"},
        {{"-o", "o", "--json", "g"}, "--json goes with --list"},
        {{"--manifest", "m.json"}, "say where to write: -o OUT"},
        {{"--manifest=", "-o", "o"}, "--manifest needs a file name"},
        {{"--manifest", "m.json", "-o", "o", "g"}, "--manifest takes no other option"},
        {{"--manifest", "m.json", "--each", "d"}, "--manifest takes no other option"},
        {{"--manifest", "m.json", "-o", "o", "--emulator", "e"}, "--manifest takes no other"},
        {{"--manifest", "m.json", "-o", "o", "--bios-games"}, "--manifest takes no other"},
        {{"--list", "c.gba", "--manifest", "m.json"}, "--list takes no other option"},
        {{"-o", "o", "--title-escaped", "\\x00", "g"}, "\\x00 ends no title"},
        {{"-o", "o", "--title-escaped", "a\\q", "g"}, "a backslash starts"},
        {{"-o", "o", "--title-escaped", thirtyTwoEscaped, "g"}, "at most 31 bytes"},
        {{"-o", "o", "g", "--title-escaped", "x"}, "--title-escaped applies to the GAME after it"},
    };
    for (const auto& c : cases) {
        const ParseResult result = Parse(c.args);
        EXPECT_FALSE(result.ok()) << c.error;
        // Searching for a part of the message leaves its wording free elsewhere, yet a row refused
        // for a different reason still fails.
        EXPECT_NE(result.error.find(c.error), std::string::npos)
            << "got \"" << result.error << "\", expected it to hold \"" << c.error << "\"";
    }
}

}  // namespace
}  // namespace cli
