// --manifest end to end: a manifest with every kind of block and every header value builds, and
// --extract gives it back so that it builds the same bytes again; names are taken relative to the
// manifest's folder and never leave it; every bad value is refused with its place, and nothing
// is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <variant>

#include "cli/json_tree.h"
#include "tests/cli/cli_fixture.h"

namespace cli_test {
namespace {

// The blocks of a manifest, parsed with the program's own reader.
std::vector<cli::JsonValue> BlocksOf(const std::string& text) {
    // The parser returns either the tree or a syntax error, and get_if gives null for the error.
    // The check below reports that but does not stop, because a function that returns a value
    // cannot use ASSERT; hence the null tests that follow.
    auto parsed = cli::ParseJson(text);
    const auto* root = std::get_if<cli::JsonValue>(&parsed);
    EXPECT_NE(root, nullptr) << text;
    const cli::JsonValue* blocks = root == nullptr ? nullptr : root->find("blocks");
    // The items are copied out, since the tree they belong to ends with this function. A text
    // without "blocks" gives an empty list, which the callers catch by comparing sizes before they
    // index.
    return blocks == nullptr ? std::vector<cli::JsonValue>{} : blocks->items;
}

// A member as JSON-ish text for comparing: strings, numbers and arrays of them.
std::string Member(const cli::JsonValue& block, std::string_view key) {
    const cli::JsonValue* value = block.find(key);
    if (value == nullptr) {
        // A missing member differs from an empty one: "flags": [] must come back as an empty array
        // and not be left out.
        return "-";
    }
    std::string text = value->text;
    // Arrays are compared by their elements' texts in the order written, with a comma after each:
    // [90, 255, 1, 233] adds "90,255,1,233,". Only one level is looked at.
    for (const cli::JsonValue& item : value->items) {
        text += item.text + ",";
    }
    return text;
}

// Gives each test a folder "m" with files for the blocks, their sizes chosen so that some need
// filling up and some imitate other kinds, and one file beside it that a manifest must not reach.
// Tests write their own manifest into "m" and run the real programs on it from the folder above,
// so a name taken relative to the wrong folder shows.
class ManifestTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::filesystem::create_directories(Path("m/games"));
        // 1001 bytes are no multiple of four; in the compilation the image takes 1004, the number
        // that the sizes further down count with.
        WriteFile(Path("m/emu.gba"), Pattern(1001, 1));
        // Two bytes short of a splash screen's 76800, which is near enough to be accepted and
        // filled up. The 100 bytes of short.bin are not.
        WriteFile(Path("m/splash.bin"), Pattern(76798, 2));
        WriteFile(Path("m/bios1.bin"), Pattern(1026, 3));
        WriteFile(Path("m/bios2.bin"), Pattern(1024, 4));
        WriteFile(Path("m/games/a.bin"), Pattern(3001, 5));
        WriteFile(Path("m/games/b.bin"), Pattern(64, 6));
        // Checksum 0: their headers are a BIOS image's.
        WriteFile(Path("m/tiny.bin"), Pattern(9, 7));
        WriteFile(Path("m/tiny5.bin"), Pattern(5, 7));
        // As many 0xFF bytes as an empty slot has behind its header. Titled "-- Empty --" and
        // without flags, this game looks like the empty slot, and only its place before the end
        // tells that it is not.
        WriteFile(Path("m/ff.bin"), Bytes(16384, 0xFF));
        WriteFile(Path("m/short.bin"), Pattern(100, 8));
        WriteFile(Path("m/d.gg"), Pattern(500, 9));
        // The file exists, so a manifest that names "../outside.ngp" can be refused only for
        // leaving its folder and not because nothing is found there.
        WriteFile(Path("outside.ngp"), Pattern(300, 10));
    }

    // The output's name is relative to the current folder, unlike the names within the manifest.
    // The program is a parameter because the round trip runs once per profile.
    RunResult Build(const std::string& program, const std::string& manifest,
                    const std::string& output) {
        return RunHere(program, {"--manifest", manifest, "-o", output});
    }
};

// Every block a build writes, each header field at its limits, titles of any bytes, and entries
// whose headers look like a BIOS image's or the empty slot's but are games.
constexpr std::string_view kEveryKind = R"({"format": 1, "blocks": [
  {"kind": "emulator_image", "file": "emu.gba"},
  {"kind": "splash", "file": "splash.bin"},
  {"kind": "bios", "slot": 1, "file": "bios1.bin"},
  {"kind": "bios", "slot": 2, "file": "bios2.bin"},
  {"kind": "game", "file": "games/a.bin", "title": "Caf\u00e9 \"q\" \\ \u0001",
   "flags": ["pal", "speedhack", "followmem", "0x8002"], "follow_value": -1},
  {"kind": "game", "file": "games/b.bin", "title_bytes": [90, 255, 1, 233],
   "flags": ["gamegear", "sms2"], "follow_value": 2147483647},
  {"kind": "game", "file": "tiny.bin", "title": "", "flags": ["gamegear"],
   "follow_value": -2147483648},
  {"kind": "game", "file": "ff.bin", "title": "-- Empty --", "flags": [], "follow_value": 0},
  {"kind": "game", "file": "tiny5.bin", "title": "", "flags": [], "follow_value": 0},
  {"kind": "empty_slot"}
]})";

// Build, extract, compare the two manifests member by member, then build from the extracted one
// and compare the bytes. The last step is the strict one: it also covers what the members do not
// show, such as offsets and padding.
TEST_F(ManifestTest, EveryKindOfBlockRoundTripsThroughExtractInEveryProfile) {
    WriteFile(Path("m/manifest.json"), kEveryKind);
    for (const ProfileProgram& profileProgram : EveryProfileProgram()) {
        const std::string* program = &profileProgram.path;
        SCOPED_TRACE(*program);
        // Without this, a file left by the previous program's extraction could stand in for one
        // that this program failed to write.
        std::filesystem::remove_all(Path("x"));
        // The other program's compilations, which this one keeps.
        std::filesystem::remove(Path("orig.gba"));
        std::filesystem::remove(Path("again.gba"));
        const RunResult built = Build(*program, "m/manifest.json", "orig.gba");
        ASSERT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(built.err, "");
        // The entries are the blocks with a header: two BIOS images, five games and the empty
        // slot. The size is cut to whole KiB: 1004 + 76800, eight headers of 64 bytes and 37897
        // bytes of images make 116213, or 113.5 KiB before any padding of the entries.
        EXPECT_EQ(built.out, "orig.gba: 8 entries, 113 KiB\n");

        const RunResult extracted =
            RunHere(*program, {"--extract", "x", "--emulator", "m/emu.gba", "orig.gba"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        const auto given = BlocksOf(std::string(kEveryKind));
        const auto back = BlocksOf(ReadText(Path("x/manifest.json")));
        // This stops the test, since the loop and the checks after it index both lists by the same
        // number.
        ASSERT_EQ(back.size(), given.size());
        for (std::size_t i = 0; i < given.size(); ++i) {
            SCOPED_TRACE(i);
            // File names, offsets and lengths are left out, because extraction chooses or adds
            // them. The comparison goes by text, so the flags in the manifest above have to be
            // written in the order in which the program lists them. A key absent on one side must
            // be absent on the other, which also proves that a title in plain UTF-8 gets no
            // "title_bytes".
            for (const char* key : {"kind", "slot", "title_bytes", "flags", "follow_value"}) {
                EXPECT_EQ(Member(back[i], key), Member(given[i], key)) << key;
            }
            // The game given by its bytes has no "title" to compare with. Its bytes are not UTF-8,
            // and the extracted manifest may add a readable form of them.
            if (given[i].find("title_bytes") == nullptr) {
                EXPECT_EQ(Member(back[i], "title"), Member(given[i], "title"));
            }
        }
        // The untitled games are named as games; the empty slot has no file.
        EXPECT_EQ(Member(back[6], "file"), "06-game.bin");
        EXPECT_EQ(Member(back[7], "file"), "07-_- Empty --.bin");
        EXPECT_EQ(Member(back[9], "file"), "-");

        const RunResult rebuilt = Build(*program, "x/manifest.json", "again.gba");
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        // Compared inside EXPECT_TRUE so that a difference does not print two whole compilations.
        EXPECT_TRUE(ReadBytes(Path("again.gba")) == ReadBytes(Path("orig.gba")));
    }
}

// The listing with --verify is the same manifest with each block's CRC-32, which a build takes
// and leaves aside; a build from a manifest splits and reads back as any build does.
TEST_F(ManifestTest, AVerifiedListingBuildsAndAManifestBuildSplitsAndVerifies) {
    WriteFile(Path("m/manifest.json"), kEveryKind);
    ASSERT_EQ(Build(PellicorBuild(), "m/manifest.json", "orig.gba").status, 0);
    ASSERT_EQ(
        RunHere(PellicorBuild(), {"--extract", "x", "--emulator", "m/emu.gba", "orig.gba"}).status,
        0);
    const RunResult listed = RunHere(
        PellicorBuild(), {"--list", "orig.gba", "--json", "--verify", "--emulator", "m/emu.gba"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto blocks = BlocksOf(listed.out);
    // All ten blocks of the manifest are listed, the emulator image, the splash and the empty slot
    // included, and the loop expects a checksum of eight digits on each of them.
    ASSERT_EQ(blocks.size(), 10u);
    for (const cli::JsonValue& block : blocks) {
        EXPECT_EQ(Member(block, "crc32").size(), 8u) << Member(block, "kind");
    }
    // The listing takes the place of the manifest that --extract wrote. The build from it can work
    // only if the listing names the files just as the extraction named them in "x".
    WriteFile(Path("x/manifest.json"), listed.out);

    const RunResult parts = RunHere(PellicorBuild(), {"--manifest", "x/manifest.json", "-o",
                                                      "parts.gba", "--split", "4M", "--verify"});
    ASSERT_EQ(parts.status, 0) << parts.err;
    // The whole compilation is far below 4M, so the first part holds everything and must equal the
    // unsplit build. A part gets its number even when it is the only one.
    EXPECT_TRUE(ReadBytes(Path("parts-1.gba")) == ReadBytes(Path("orig.gba")));
}

TEST_F(ManifestTest, WhatAManifestLeavesOutIsWhatTheCommandLineLeavesOut) {
    // A game without title or flags gets the command line's defaults from its file name.
    WriteFile(Path("m/manifest.json"), R"({"format": 1, "profile": "Pellicor", "blocks": [
        {"kind": "emulator_image", "file": "emu.gba"}, {"kind": "game", "file": "d.gg"}]})");
    ASSERT_EQ(Build(PellicorBuild(), "m/manifest.json", "from-manifest.gba").status, 0);
    // The reference is made by the command line from the same two files, again without title or
    // flags. Equal bytes show that both ways reach the same defaults, whatever these are.
    const RunResult typed =
        RunHere(PellicorBuild(), {"-o", "typed.gba", "--emulator", "m/emu.gba", Native("m/d.gg")});
    ASSERT_EQ(typed.status, 0) << typed.err;
    EXPECT_TRUE(ReadBytes(Path("from-manifest.gba")) == ReadBytes(Path("typed.gba")));

    // No game at all: the emulator image and what the other blocks say, and back again.
    WriteFile(Path("m/manifest.json"), R"({"format": 1, "blocks": [
        {"kind": "emulator_image", "file": "emu.gba"}, {"kind": "bios", "slot": 2,
         "file": "bios2.bin"}, {"kind": "empty_slot"}]})");
    const RunResult none = Build(PellicorBuild(), "m/manifest.json", "none.gba");
    ASSERT_EQ(none.status, 0) << none.err;
    // The emulator image filled up to 1004, then a header of 64 and the 1024 bytes of the BIOS
    // image, then a header and the 16384 bytes of the empty slot: 18540 in all. A splash or a game
    // added unasked would change the sum.
    EXPECT_EQ(ReadBytes(Path("none.gba")).size(), 1004u + 64 + 1024 + 64 + 16384);
    ASSERT_EQ(RunHere(PellicorBuild(), {"--extract", "x", "none.gba"}).status, 0);
    // Here BIOS slot 2 stands without slot 1. The extraction has to keep the slot's number and
    // recognise the empty slot behind it, or the bytes built again would differ.
    ASSERT_EQ(Build(PellicorBuild(), "x/manifest.json", "again.gba").status, 0);
    EXPECT_TRUE(ReadBytes(Path("again.gba")) == ReadBytes(Path("none.gba")));
}

TEST_F(ManifestTest, NamesAreTakenRelativeToTheManifestsFolder) {
    // The current folder has files of the same names, with other bytes.
    std::filesystem::create_directories(Path("games"));
    // A build that looked in the current folder would find these files and succeed, only with
    // other sizes and bytes. That is why the outputs are compared and not just the status.
    WriteFile(Path("emu.gba"), Pattern(2000, 11));
    WriteFile(Path("games/a.bin"), Pattern(20, 12));
    const std::string manifest = R"({"format": 1, "blocks": [
        {"kind": "emulator_image", "file": "emu.gba"},
        {"kind": "game", "file": "./games/a.bin", "title": "A"}]})";
    WriteFile(Path("m/manifest.json"), manifest);
    ASSERT_EQ(Build(PellicorBuild(), "m/manifest.json", "built.gba").status, 0);
    // The command line names the files through "m/" because it works from the current folder,
    // where the manifest needs no folder in front. The title is given on both sides, so that it
    // plays no part.
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "typed.gba", "--emulator", "m/emu.gba", "--title",
                                        "A", Native("m/games/a.bin")})
                  .status,
              0);
    EXPECT_TRUE(ReadBytes(Path("built.gba")) == ReadBytes(Path("typed.gba")));

    // A manifest named without a folder names files in the current one.
    WriteFile(Path("here.json"), manifest);
    // The same text now means the other pair of files, as the folder goes by where the manifest
    // lies.
    ASSERT_EQ(Build(PellicorBuild(), "here.json", "here.gba").status, 0);
    ASSERT_EQ(RunHere(PellicorBuild(), {"-o", "typed-here.gba", "--emulator", "emu.gba", "--title",
                                        "A", Native("games/a.bin")})
                  .status,
              0);
    EXPECT_TRUE(ReadBytes(Path("here.gba")) == ReadBytes(Path("typed-here.gba")));
}

TEST_F(ManifestTest, BadManifestsAreRefusedWithThePlaceOfTheBadValueAndNothingIsBuilt) {
    // This good first block is number 0, so the bad one usually stands at $.blocks[1] in the
    // messages.
    const std::string emu = R"({"kind": "emulator_image", "file": "emu.gba"})";
    const auto with = [&](const std::string& blocks) {
        return R"({"format": 1, "blocks": [)" + emu + ", " + blocks + "]}";
    };
    // The members are pasted in before the closing brace, so a case can also close the game and
    // open another block. The first case does that, and its error is therefore at $.blocks[2].
    const auto game = [&](const std::string& members) {
        return with(R"({"kind": "game", "file": "games/a.bin")" + members + "}");
    };
    const std::string order =
        ": a compilation holds the emulator image, the splash, BIOS slot 1, BIOS slot 2, the "
        "games and the empty slot, in that order";
    const struct {
        std::string document;
        // 1 where a file named in the manifest is missing or has the wrong size, 2 where the
        // manifest itself says something that cannot be built.
        int status;
        std::string error;    // after "PROGRAM: error: 'm/manifest.json': "; one line each
        bool prefix = false;  // the parser's own words follow
    } cases[] = {
        // Files that are not there or not of their block's size.
        {game(R"(, "title": "x"}, {"kind": "game", "file": "nope.bin")"), 1,
         "$.blocks[2].file: can't open '" + Native("m/nope.bin") + "': No such file or directory"},
        {with(R"({"kind": "splash", "file": "short.bin"})"), 1,
         "$.blocks[1].file: '" + Native("m/short.bin") +
             "' is 100 bytes long, not a splash screen of 76800"},
        // Names that would leave the manifest's folder, or mean another file elsewhere.
        {game(R"(, "file": "x")"), 2, "$.blocks[1].file: this key is given twice in one object"},
        {with(R"({"kind": "game", "file": "../outside.ngp"})"), 2,
         "$.blocks[1].file: \"../outside.ngp\" leaves the manifest's folder: name a file in it "
         "or below it"},
        {with(R"({"kind": "game", "file": "games/../../outside.ngp"})"), 2,
         "$.blocks[1].file: \"games/../../outside.ngp\" leaves the manifest's folder: name a "
         "file in it or below it"},
        {with(R"({"kind": "game", "file": "/etc/passwd"})"), 2,
         "$.blocks[1].file: \"/etc/passwd\" is absolute: name the file relative to the "
         "manifest's folder"},
        {with(R"({"kind": "game", "file": "C:a.bin"})"), 2,
         "$.blocks[1].file: \"C:a.bin\" holds a ':', which Windows reads as a drive or a "
         "stream"},
        {with(R"({"kind": "game", "file": "games\\a.bin"})"), 2,
         "$.blocks[1].file: \"games\\\\a.bin\" holds a '\\': folders are separated by '/'"},
        {with(R"({"kind": "game", "file": ""})"), 2, "$.blocks[1].file: \"\" is empty"},
        {with(R"({"kind": "game"})"), 2, "$.blocks[1]: no \"file\": a game is built from a file"},
        // Unknown members, wrong types, values out of range.
        {R"({"format": 1, "blocks": [)" + emu + R"(], "extra": 1})", 2,
         "$.extra: unknown member of a manifest (it takes format, profile, compilation, "
         "compilation_bytes, blocks, entries, length)"},
        {game(R"(, "titel": "x")"), 2,
         "$.blocks[1].titel: unknown member of a game (it takes kind, file, file_bytes, title, "
         "title_bytes, flags, follow_value, offset, length, image_length, bios_marker, crc32, "
         "file_crc32)"},
        {game(R"(, "file_crc32": "12345g78")"), 2,
         "$.blocks[1].file_crc32: \"12345g78\" is not a CRC-32 (eight hexadecimal digits)"},
        {with(R"({"kind": "empty_slot", "file": "ff.bin"})"), 2,
         "$.blocks[1].kind: the empty slot is built only behind a BIOS image\n"
         "$.blocks[1].file: unknown member of the empty slot (it takes kind, offset, length, "
         "image_length, crc32)"},
        {game(R"(, "follow_value": "12")"), 2,
         "$.blocks[1].follow_value: \"12\" is a string, not a whole number"},
        {game(R"(, "follow_value": 2147483648)"), 2,
         "$.blocks[1].follow_value: 2147483648 is out of range (-2147483648 to 2147483647)"},
        {game(R"(, "follow_value": 123456789012345678901234567890)"), 2,
         "$.blocks[1].follow_value: 123456789012345678901234567890 is out of range "
         "(-2147483648 to 2147483647)"},
        {game(R"(, "follow_value": 1.0)"), 2,
         "$.blocks[1].follow_value: 1.0 is not a whole number"},
        {game(R"(, "title": 7)"), 2, "$.blocks[1].title: 7 is a number, not a string"},
        {game(R"(, "title": "12345678901234567890123456789012")"), 2,
         "$.blocks[1].title: \"12345678901234567890123456789012\" is 32 bytes: at most 31 fit"},
        {game(R"(, "title": "a\u0000b")"), 2,
         "$.blocks[1].title: \"a\\u0000b\" holds a NUL (\\u0000), which ends it"},
        {game(R"(, "title_bytes": [90, 0, 256, true])"), 2,
         "$.blocks[1].title_bytes[1]: 0 is out of range (1 to 255)\n"
         "$.blocks[1].title_bytes[2]: 256 is out of range (1 to 255)\n"
         "$.blocks[1].title_bytes[3]: true is true or false, not a whole number"},
        {game(R"(, "flags": ["pal", "PAL", "0x10000"])"), 2,
         "$.blocks[1].flags[1]: \"PAL\" is no flag (pal, gamegear, sms2, speedhack, followmem, "
         "or other bits as a number such as \"0x0040\")\n"
         "$.blocks[1].flags[2]: \"0x10000\" is no flag (pal, gamegear, sms2, speedhack, "
         "followmem, or other bits as a number such as \"0x0040\")"},
        {with(R"({"kind": "bios", "file": "bios1.bin", "slot": 3})"), 2,
         "$.blocks[1].slot: 3 is out of range (1 to 2)"},
        {with(R"({"kind": "rom", "file": "bios1.bin"})"), 2,
         "$.blocks[1].kind: \"rom\" is no kind of block (emulator_image, leading_block, splash, "
         "bios, game, empty_slot)"},
        {with(R"("game")"), 2, "$.blocks[1]: a block is an object, not a string"},
        // Blocks out of the order a build writes them.
        {R"({"format": 1, "blocks": [{"kind": "game", "file": "d.gg"}]})", 2,
         "$.blocks[0].kind: the first block is the emulator image (\"emulator_image\" or "
         "\"leading_block\"), not a game"},
        {with(R"({"kind": "bios", "slot": 2, "file": "bios2.bin"}, )"
              R"({"kind": "bios", "slot": 1, "file": "bios1.bin"})"),
         2, "$.blocks[2].kind: BIOS slot 1 cannot follow BIOS slot 2" + order},
        {with(R"({"kind": "game", "file": "d.gg"}, {"kind": "splash", "file": "splash.bin"})"), 2,
         "$.blocks[2].kind: the splash cannot follow a game" + order},
        {R"({"format": 1, "blocks": []})", 2,
         "$.blocks: is empty: a compilation starts with the emulator image"},
        // The document as a whole.
        {R"({"blocks": [)" + emu + "]}", 2, "$: no \"format\": a manifest says \"format\": 1"},
        {R"({"format": 2, "blocks": [)" + emu + "]}", 2,
         "$.format: 2 is not a format this program reads (1)"},
        {R"({"format": 1, "profile": "Quenmark", "blocks": [)" + emu + "]}", 2,
         "$.profile: \"Quenmark\": this is a manifest of quenmark-build, not of this program"},
        {"[1]", 2, "$: a manifest is an object, not an array"},
        {"{\"format\": 1,\n  \"blocks\": [}", 2,
         "line 2, column 14: syntax error while parsing value", true},
        {"{\"format\": 1, \"title\": \"caf\xE9\"}", 2,
         "line 1, column 29: syntax error while parsing value - invalid string: ill-formed UTF-8 "
         "byte",
         true},
        {"", 2, "line 1, column 1: syntax error", true},
        // The blocks stream past before the rest is read: their errors wait for the document's
        // own, and for the end of a document that may turn out to be no JSON.
        {R"({"blocks": [)" + emu + R"(, "game"], "format": 2})", 2,
         "$.format: 2 is not a format this program reads (1)\n"
         "$.blocks[1]: a block is an object, not a string"},
        {R"({"format": 1, "blocks": [)" + emu + R"(, "game", )", 2,
         "line 1, column 81: syntax error while parsing value", true},
        // A syntax error beyond the first chunk read is placed in the whole file.
        {"{\"format\": 1,\n" + std::string(100000, ' ') + "\n  \"blocks\": [}", 2,
         "line 3, column 14: syntax error while parsing value", true},
    };
    // An old output lies in the way of all cases, so a refusal that comes only after the output
    // was opened would show as lost text. The listing taken next includes this file and catches
    // leftovers of any other name.
    WriteFile(Path("out.gba"), "old");
    const std::vector<std::string> before = ListFolder(dir());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        WriteFile(Path("m/manifest.json"), c.document);
        const RunResult run = Build(PellicorBuild(), "m/manifest.json", "out.gba");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        std::string expected;
        // A case with several errors separates them by line breaks, and each is printed with the
        // full prefix. For the last one, find returns npos and min takes the text's size instead;
        // start then lands one past the end and the loop stops.
        for (std::size_t start = 0; start < c.error.size();) {
            const std::size_t end = std::min(c.error.find('\n', start), c.error.size());
            expected +=
                "pellicor-build: error: 'm/manifest.json': " + c.error.substr(start, end - start) +
                "\n";
            start = end + 1;
        }
        if (c.prefix) {
            EXPECT_EQ(run.err.substr(0, expected.size() - 1),
                      expected.substr(0, expected.size() - 1));
        } else {
            EXPECT_EQ(run.err, expected);  // the options' help has nothing to mend a manifest
        }
        EXPECT_EQ(ReadText(Path("out.gba")), "old");
        EXPECT_EQ(ListFolder(dir()), before);
    }
}

// Both files are turned down before any of their content counts, with status 1 as for other inputs
// that cannot be read, and the messages carry no place within the document.
TEST_F(ManifestTest, AManifestThatIsNoFileOrTooLargeIsAnInputError) {
    RunResult run = Build(PellicorBuild(), "m/none.json", "out.gba");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pellicor-build: error: can't open 'm/none.json': No such file or directory\n");
    // One byte over the limit: 16 * 1048576 + 1 = 16777217. Growing the file saves writing that
    // much, and as its text is no valid JSON either, the message shows that the size is looked at
    // first.
    std::filesystem::resize_file(WriteFile(Path("m/big.json"), "{"), (std::size_t{16} << 20) + 1);
    run = Build(PellicorBuild(), "m/big.json", "out.gba");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pellicor-build: error: 'm/big.json' is larger than 16 MiB: not a manifest\n");
    EXPECT_FALSE(Exists(Path("out.gba")));
}

// The manifest is a file of the build too: no output, and no part of a split, replaces it.
TEST_F(ManifestTest, NoOutputReplacesTheManifest) {
    const std::string manifest = R"({"format": 1, "blocks": [
        {"kind": "emulator_image", "file": "emu.gba"}, {"kind": "game", "file": "d.gg"}]})";
    WriteFile(Path("m/y.json"), manifest);
    WriteFile(Path("m/y-1.json"), manifest);
    // In the first run the output is the manifest itself. In the second, "m/y.json" is never
    // written as such: the split names its first part "m/y-1.json", and that is the manifest. The
    // check must therefore go by the names of the parts, not only by the one after -o.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--manifest", "m/y.json", "-o", "m/y.json"},
          std::vector<std::string>{"--manifest", "m/y-1.json", "-o", "m/y.json", "--split",
                                   "4M"}}) {
        SCOPED_TRACE(args[1]);
        const RunResult run = RunHere(PellicorBuild(), args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("would replace '" + args[1] + "', a file of this build"),
                  std::string::npos)
            << run.err;
        // The message alone would not prove it: the manifest must still have its text after the
        // run.
        EXPECT_EQ(ReadText(Path(args[1])), manifest);
    }
}

// A manifest of no game builds the fixed blocks alone, also split: one part, numbered.
TEST_F(ManifestTest, AManifestOfNoGameSplitsIntoOnePart) {
    WriteFile(Path("m/manifest.json"), R"({"format": 1, "blocks": [
        {"kind": "emulator_image", "file": "emu.gba"}]})");
    const RunResult run = RunHere(PellicorBuild(), {"--manifest", "m/manifest.json", "-o",
                                                    "none.gba", "--split", "4M", "--verify"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Just the filled-up emulator image: without a BIOS image there is no empty slot either, and
    // --verify must accept a part that has no entries.
    EXPECT_EQ(ReadBytes(Path("none-1.gba")).size(), 1004u);
    EXPECT_FALSE(Exists(Path("none-2.gba")));
}

// Of many bad values, the first twenty are told and the rest counted.
TEST_F(ManifestTest, ManyErrorsAreCountedBeyondTheFirstTwenty) {
    std::string blocks = R"({"kind": "emulator_image", "file": "emu.gba"})";
    // One error per game, at $.blocks[1] to $.blocks[25], as the emulator image is block 0.
    for (int i = 0; i < 25; ++i) {
        blocks += R"(, {"kind": "game", "file": "d.gg", "follow_value": "x"})";
    }
    WriteFile(Path("m/manifest.json"), R"({"format": 1, "blocks": [)" + blocks + "]}");
    const RunResult run = Build(PellicorBuild(), "m/manifest.json", "out.gba");
    EXPECT_EQ(run.status, 2);
    // Twenty errors and the line that counts the rest. The last one told is at $.blocks[20], the
    // one at $.blocks[21] is already left out, and 25 - 20 = 5 remain.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 21) << run.err;
    EXPECT_NE(run.err.find("$.blocks[20].follow_value"), std::string::npos);
    EXPECT_EQ(run.err.find("$.blocks[21].follow_value"), std::string::npos);
    EXPECT_NE(run.err.find("'m/manifest.json': 5 more errors\n"), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(Path("out.gba")));
}

}  // namespace
}  // namespace cli_test
