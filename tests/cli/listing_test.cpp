// Showing blocks as text and as the lines of a manifest: one line per block, titles and names
// escaped for a terminal, and the escapes read back.
#include "cli/listing.h"

#include <gtest/gtest.h>

#include "cli/extract_names.h"
#include "cli/listing_json.h"
#include "cli/manifest_write.h"
#include "cli/messages.h"
#include "core/format.h"

namespace cli {
namespace {

// Feeds tables of hand-built blocks, titles and names through the functions that turn them into
// text, and compares the results whole, so that a changed space or digit fails. The first tests
// take the lines and escapes meant for a terminal, with the way back from escape to byte; the
// later ones take the manifest's JSON, the roles that blocks get and the file names made from
// titles. Except for the placer, which must see blocks in order and then be finished, a case is
// one call that depends on no other. Nothing here touches a file.
TEST(ListingTest, OneLinePerBlock) {
    core::EntryHeader game;
    // The bits 0x0102 belong to none of the five named flags, so they come out as one hexadecimal
    // number behind the names. Together the text is wider than its column, and the line must still
    // put two spaces before "follow=".
    game.flags = core::FLAG_PAL | core::FLAG_GAMEGEAR | core::FLAG_SMS2 | core::FLAG_SPEEDHACK |
                 core::FLAG_FOLLOWMEM | 0x0102;
    game.followValue = 9999;
    // The title ends in a backslash and a byte 1. Shown, the backslash is doubled and the byte
    // becomes \x01, so the run of three backslashes in the line can be read in one way only.
    game.title = "Say \"hi\"\\\x01";
    core::EntryHeader bios;
    bios.biosMarker = 1;
    // The offsets follow from the lengths before them: 1004 is 0x3EC, 1004 + 76800 = 77804 is
    // 0x12FEC, and 72 more is 0x13034. The emulator image and the splash have no header, so their
    // lines end with the length.
    const struct {
        core::Block block;
        std::string_view line;
    } cases[] = {
        {{0, 1004, core::BlockKind::EmulatorImage, {}}, "0x00000000  emulator image      1004"},
        {{0x3EC, 76800, core::BlockKind::Splash, {}}, "0x000003ec  splash             76800"},
        {{0x12FEC, 72, core::BlockKind::Bios, bios},
         "0x00012fec  BIOS                  72  flags=-                     follow=0      bios=1  "
         "title=\"\""},
        {{0x13034, 1088, core::BlockKind::Game, game},
         "0x00013034  game                1088  flags=pal,gamegear,sms2,speedhack,followmem,0x0102"
         "  follow=9999   bios=0  title=\"Say \\\"hi\\\"\\\\\\x01\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBlock(c.block), c.line);
    }
}

// A well-formed UTF-8 character that can be seen passes as it is; otherwise its bytes are escaped
// one by one, in upper-case hexadecimal. A broken sequence must not swallow what follows: in C3 C3
// A9 the first byte is escaped alone and the other two remain a letter. Overlong forms count as
// broken, since E0 82 9B would decode to 0x9B, a control. Some literals are split because a C++ \x
// escape takes in all hexadecimal digits after it, as in "\x9B" before "31m".
TEST(ListingTest, TitleBytesThatAreNoPrintableCharacterAreEscaped) {
    const struct {
        // Told on a failure in place of the title, whose bytes may not be printable.
        const char* what;
        std::string title;
        std::string_view shown;  // between the quotes
    } cases[] = {
        {"plain", "Game (J)", "Game (J)"},
        {"C0 control, ESC", "a\x1B[2Jb", "a\\x1B[2Jb"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"C1 control U+009B, a terminal's command start",
         "\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},
        {"first and last C1 controls", "\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F"},
        {"U+00A0, just past C1", "\xC2\xA0", "\xC2\xA0"},
        {"two-byte letter", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"three-byte character",
         "\xE2\x82\xAC"
         "5",
         "\xE2\x82\xAC"
         "5"},
        {"four-byte character", "\xF0\x9F\x8E\xAE", "\xF0\x9F\x8E\xAE"},
        {"stray continuation byte", "a\x9B", "a\\x9B"},
        {"Latin-1 letter", "Caf\xE9", "Caf\\xE9"},
        {"cut short at the end", "ab\xE2\x82", "ab\\xE2\\x82"},
        {"cut short before a letter",
         "\xE2\x82"
         "A",
         "\\xE2\\x82A"},
        {"a lead byte, then a whole character", "\xC3\xC3\xA9", "\\xC3\xC3\xA9"},
        {"overlong two-byte form", "\xC0\xAF", "\\xC0\\xAF"},
        {"overlong three-byte form of U+009B", "\xE0\x82\x9B", "\\xE0\\x82\\x9B"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"bytes never in UTF-8", "\xF5\xFF", "\\xF5\\xFF"},
        {"quote and backslash", "\"\\", "\\\"\\\\"},
        // Invisible characters that reorder or hide what follows: "crc32=" after the title
        // must stay where it is on the screen.
        {"U+202E, right-to-left override",
         "a\xE2\x80\xAE"
         "b",
         "a\\xE2\\x80\\xAEb"},
        {"U+202A, first embedding", "\xE2\x80\xAA", "\\xE2\\x80\\xAA"},
        {"U+2066 and U+2069, isolates",
         "\xE2\x81\xA6"
         "x"
         "\xE2\x81\xA9",
         "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
        {"U+200E and U+200F, marks", "\xE2\x80\x8E\xE2\x80\x8F", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},
        {"U+061C, Arabic letter mark", "\xD8\x9C", "\\xD8\\x9C"},
        {"U+200B, zero-width space",
         "a\xE2\x80\x8B"
         "b",
         "a\\xE2\\x80\\x8Bb"},
        {"U+200D, zero-width joiner", "\xE2\x80\x8D", "\\xE2\\x80\\x8D"},
        {"U+2060, word joiner", "\xE2\x81\xA0", "\\xE2\\x81\\xA0"},
        {"U+FEFF, zero-width no-break space", "\xEF\xBB\xBF", "\\xEF\\xBB\\xBF"},
        {"U+2029, just past the embeddings, and U+2065", "\xE2\x80\xA9\xE2\x81\xA5",
         "\xE2\x80\xA9\xE2\x81\xA5"},
        {"U+200A, a visible hair space", "\xE2\x80\x8A", "\xE2\x80\x8A"},
    };
    for (const auto& c : cases) {
        core::EntryHeader header;
        header.title = c.title;
        const std::string line = FormatBlock({0, 64, core::BlockKind::Game, header});
        // The title is the last field, so the tail from behind "title=" to the line's end is the
        // quoted title and nothing else. It is a view into the line, which therefore has to be a
        // named variable that outlives it.
        const std::string_view tail = std::string_view(line).substr(line.find("title=") + 6);
        EXPECT_EQ(tail, "\"" + std::string(c.shown) + "\"") << c.what;
    }
}

TEST(ListingTest, EscapedTitlesReadBackAsTheirBytes) {
    // Every byte value but zero, alone and between letters: what --list shows, --title-escaped
    // takes back.
    for (int value = 1; value < 256; ++value) {
        // The letter behind the byte is a "b" on purpose: it is a hexadecimal digit itself. For
        // byte 0x1B the text is a\x1Bb, and reading it back must stop after two digits. Bytes from
        // 0x80 up are no whole UTF-8 character in either title, so they go through the escapes
        // too.
        for (const std::string& title :
             {std::string(1, static_cast<char>(value)), "a" + std::string(1, char(value)) + "b"}) {
            EXPECT_EQ(UnescapeTitle(EscapeTitle(title)), title) << value;
        }
    }
    const struct {
        std::string_view text;
        // No value means that the text is refused as a whole: an escape with too few digits, a
        // wrong digit, an unknown letter or nothing behind the backslash is not passed on as plain
        // text. Lower-case digits are taken, although the listing writes upper-case ones.
        std::optional<std::string> bytes;
    } cases[] = {
        {"plain", "plain"},      {"\\\\x41", "\\x41"},  // an escaped backslash, then letters
        {"\\x41", "A"},          {"\\xe9", "\xE9"},       {"\\\"", "\""},
        {"\\\\", "\\"},          {"\\x00", std::nullopt},  // a zero would end the title
        {"\\x4", std::nullopt},  {"\\xG1", std::nullopt}, {"\\n", std::nullopt},
        {"end\\", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapeTitle(c.text), c.bytes) << c.text;
    }
}

// Messages put names between single quotes, so it is the single quote that gets a backslash here
// and the double one that stays, the reverse of titles. A line break becomes \x0A, which keeps a
// name from starting a line of its own in the output.
TEST(ListingTest, NamesInMessagesAreQuotedAndEscaped) {
    const struct {
        std::string_view name;
        std::string_view shown;
    } cases[] = {
        {"missing.ngp", "'missing.ngp'"},
        {"it's.ngp", "'it\\'s.ngp'"},
        {"say \"hi\".ngp", "'say \"hi\".ngp'"},
#ifdef _WIN32
        {"back\\slash", "'back\\slash'"},  // the folder separator stands for itself
#else
        {"back\\slash", "'back\\\\slash'"},
#endif
        {"caf\xE9/x\x1B[2J", "'caf\\xE9/x\\x1B[2J'"},
        {"line\nbreak", "'line\\x0Abreak'"},
        {"\xE2\x80\xAEgpj.ngp", "'\\xE2\\x80\\xAEgpj.ngp'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quoted(c.name), c.shown) << c.name;
    }
    // A summary line shows a name without the quotes, escaped alike.
    EXPECT_EQ(Unquoted("a\nb: 9 entries, 1 KiB"), "a\\x0Ab: 9 entries, 1 KiB");
    // With no quotes around the name, the apostrophe needs no backslash, but the right-to-left
    // override is still escaped byte by byte.
    EXPECT_EQ(Unquoted("it's \xE2\x80\xAE.gba"), "it's \\xE2\\x80\\xAE.gba");
}

// A manifest line has to give back the header exactly while staying valid JSON. The flags become
// an array of names with the left-over bits as one hexadecimal string, and an image length is the
// block's length less the 64 bytes of its header, as in 1088 - 64 = 1024.
TEST(ListingTest, BlocksAsManifestLines) {
    core::EntryHeader game;
    game.flags = core::FLAG_PAL | core::FLAG_SMS2 | 0x0100;
    game.followValue = -3;
    game.imageLength = 1024;
    // The byte E9 before a space is not UTF-8, which a JSON string cannot carry. The title then
    // shows U+FFFD (EF BF BD) in its place, and "title_bytes" holds the true bytes, 233 among
    // them.
    game.title = "Caf\xE9 \"q\"\x01";
    core::EntryHeader bios;
    bios.biosMarker = 1;
    bios.imageLength = 8;
    // Role and name are passed in by hand, so that the text of a line is tested apart from
    // BlockPlacer, which chooses them. That allows a BIOS block with the role of a game, whose
    // line then keeps "bios_marker": 1.
    const auto placed = [](std::int64_t offset, std::int64_t length, core::BlockKind kind,
                           const core::EntryHeader& header, BlockRole role, std::string name) {
        return PlacedBlock{core::Block{offset, length, kind, header}, role, std::move(name)};
    };
    const struct {
        PlacedBlock placed;
        std::string_view json;
    } cases[] = {
        {placed(0, 1004, core::BlockKind::EmulatorImage, {}, BlockRole::Emulator,
                "00-emulator.gba"),
         R"({"kind": "emulator_image", "file": "00-emulator.gba", "offset": 0, "length": 1004})"},
        {placed(0, 1004, core::BlockKind::LeadingBlock, {}, BlockRole::Emulator, "00-x.bin"),
         R"({"kind": "leading_block", "file": "00-x.bin", "offset": 0, "length": 1004})"},
        {placed(4, 72, core::BlockKind::Bios, bios, BlockRole::Bios2, "01-bios2.bin"),
         R"({"kind": "bios", "file": "01-bios2.bin", "slot": 2, "offset": 4, "length": 72, )"
         R"("image_length": 8})"},
        // A BIOS block that no slot of a build makes is built as a game.
        {placed(4, 72, core::BlockKind::Bios, bios, BlockRole::Game, "01-game.bin"),
         R"({"kind": "game", "file": "01-game.bin", "title": "", "flags": [], )"
         R"("follow_value": 0, "offset": 4, "length": 72, "image_length": 8, "bios_marker": 1})"},
        {placed(76, 1088, core::BlockKind::Game, game, BlockRole::Game, "02-a.bin"),
         R"({"kind": "game", "file": "02-a.bin", "title": "Caf)"
         "\xEF\xBF\xBD"
         R"( \"q\"\u0001", "title_bytes": [67, 97, 102, 233, 32, 34, 113, 34, 1], )"
         R"("flags": ["pal", "sms2", "0x0100"], "follow_value": -3, "offset": 76, )"
         R"("length": 1088, "image_length": 1024, "bios_marker": 0})"},
        {placed(9, 16448, core::BlockKind::EmptySlot, {}, BlockRole::EmptySlot, ""),
         R"({"kind": "empty_slot", "offset": 9, "length": 16448, "image_length": 0})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ManifestBlock(c.placed, true), "    " + std::string(c.json));
    }
    EXPECT_EQ(JsonString("\xC2\x9B\x7F/"), R"("\u009B\u007F/")");
}

// Each block gets the role that builds its header again: a BIOS slot only where a build puts one,
// the empty slot only last, behind a slot, with a build's bytes; anything else is a game.
TEST(ListingTest, BlocksGetTheRolesThatBuildThemAgain) {
    // Offset and length are the same for all these entries, so a role can come only from the kind,
    // the header and the place in the list. The title matters later, when the file names are
    // checked: an untitled BIOS block that becomes a game has to be named "game".
    const auto entry = [](core::BlockKind kind, std::uint16_t flags, std::int32_t follow = 0) {
        core::EntryHeader header;
        header.flags = flags;
        header.followValue = follow;
        header.biosMarker = kind == core::BlockKind::Bios ? 1 : 0;
        header.title = kind == core::BlockKind::EmptySlot ? "-- Empty --"
                       : kind == core::BlockKind::Game    ? "g"
                                                          : "";
        return core::Block{0, 64, kind, header};
    };
    using K = core::BlockKind;
    using R = BlockRole;
    const core::Block emulator{0, 8, K::EmulatorImage, {}};
    const struct {
        std::vector<core::Block> blocks;
        // What the placer is told when it asks whether the empty slot's bytes are the ones a build
        // writes. The same list of blocks appears with true and with false, and the last role
        // changes from the empty slot to a game.
        bool plainEmptySlot;
        std::vector<R> roles;
    } cases[] = {
        {{emulator,
          {8, 76800, K::Splash, {}},
          entry(K::Bios, 0),
          entry(K::Bios, 4),
          entry(K::Game, 1),
          entry(K::EmptySlot, 0)},
         true,
         {R::Emulator, R::Splash, R::Bios1, R::Bios2, R::Game, R::EmptySlot}},
        {{emulator, entry(K::Bios, 4), entry(K::EmptySlot, 0)},
         true,
         {R::Emulator, R::Bios2, R::EmptySlot}},
        // Slots out of their order, after a game, or with flags or a follow value of their own.
        {{emulator, entry(K::Bios, 4), entry(K::Bios, 0), entry(K::Bios, 4)},
         true,
         {R::Emulator, R::Bios2, R::Game, R::Game}},
        {{emulator, entry(K::Game, 0), entry(K::Bios, 0)}, true, {R::Emulator, R::Game, R::Game}},
        {{emulator, entry(K::Bios, 1), entry(K::Bios, 0, 5)},
         true,
         {R::Emulator, R::Game, R::Game}},
        // The empty slot anywhere but last, without a slot, or with other bytes is a game.
        {{emulator, entry(K::Bios, 0), entry(K::EmptySlot, 0), entry(K::Game, 0)},
         true,
         {R::Emulator, R::Bios1, R::Game, R::Game}},
        {{emulator, entry(K::EmptySlot, 0)}, true, {R::Emulator, R::Game}},
        {{emulator, entry(K::Bios, 0), entry(K::EmptySlot, 0)},
         false,
         {R::Emulator, R::Bios1, R::Game}},
        {{emulator, entry(K::Bios, 0), entry(K::EmptySlot, 1)},
         true,
         {R::Emulator, R::Bios1, R::Game}},
    };
    for (const auto& c : cases) {
        std::vector<R> roles;
        std::vector<std::string> names;
        BlockPlacer placer(c.blocks.size(), [&](const core::Block&) { return c.plainEmptySlot; });
        const auto emit = [&](const PlacedBlock& placed) {
            roles.push_back(placed.role);
            names.push_back(placed.fileName);
        };
        // Blocks go in by their order in the compilation, because a role depends on those before
        // it: after BIOS slot 2, neither slot 1 nor a second slot 2 can follow. Whether an empty
        // slot is the last block depends on what comes after it, so the results are complete only
        // after finish, which gets the same callback.
        for (const core::Block& block : c.blocks) {
            placer.add(block, emit);
        }
        placer.finish(emit);
        EXPECT_EQ(roles, c.roles) << names.size();
        for (std::size_t i = 0; i < roles.size(); ++i) {
            // A block built as a game is named as one; only the empty slot has no file.
            EXPECT_EQ(names[i].empty(), roles[i] == R::EmptySlot) << i;
            // The three endings are those of a game titled "g", of an untitled BIOS block and of
            // an empty slot built as a game, whose leading dash is replaced.
            if (roles[i] == R::Game) {
                EXPECT_TRUE(names[i].ends_with("-g.bin") || names[i].ends_with("-game.bin") ||
                            names[i].ends_with("-_- Empty --.bin"))
                    << names[i];
            }
        }
    }
}

// A name is the block's number, a dash, the cleaned title and ".bin". Separators, characters that
// Windows forbids, controls and invisible characters become one underscore per character, so the
// two bytes C2 9B give a single one. A dot or dash at the start and a dot at the end are replaced
// too: "../../etc/passwd" becomes "_._.._etc_passwd", one name in one folder.
TEST(ListingTest, ExtractedFilesAreNamedSafely) {
    const auto game = [](std::string title) {
        core::EntryHeader header;
        header.title = std::move(title);
        return core::Block{0, 64, core::BlockKind::Game, header};
    };
    core::EntryHeader bios2;
    // Both BIOS blocks in the table have the same kind; this flag is what makes the second one
    // "bios2".
    bios2.flags = core::FLAG_GAMEGEAR;
    bios2.biosMarker = 1;
    const struct {
        core::Block block;
        std::size_t number;
        std::string_view name;
    } cases[] = {
        {{0, 1004, core::BlockKind::EmulatorImage, {}}, 0, "00-emulator.gba"},
        {{0, 1004, core::BlockKind::LeadingBlock, {}}, 0, "00-leading-block.bin"},
        {{0, 76800, core::BlockKind::Splash, {}}, 1, "01-splash.bin"},
        {{0, 72, core::BlockKind::Bios, {}}, 2, "02-bios1.bin"},
        {{0, 72, core::BlockKind::Bios, bios2}, 3, "03-bios2.bin"},
        {game("Sonic (J)"), 4, "04-Sonic (J).bin"},
        {game(""), 5, "05-game.bin"},
        {game("../../etc/passwd"), 6, "06-_._.._etc_passwd.bin"},
        {game("-rf"), 7, "07-_rf.bin"},
        {game(".hidden"), 8, "08-_hidden.bin"},
        {game("a:b*c?d\"e<f>g|h\\i"), 9, "09-a_b_c_d_e_f_g_h_i.bin"},
        {game("esc\x1B[2J\xC2\x9Bx"), 10, "10-esc_[2J_x.bin"},
        {game("caf\xE9 cr\xC3\xA8me"), 11, "11-caf_ cr\xC3\xA8me.bin"},
        {game("ends with dot."), 123, "123-ends with dot_.bin"},
        {game("x\xE2\x80\xAEnib.exe"), 12, "12-x_nib.exe.bin"},
        {game("a\xE2\x80\x8B"
              "b"),
         13, "13-a_b.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlockFileName(c.block, c.number, 2), c.name) << c.block.header.title;
    }
    // The last argument is the least number of digits: 7 is filled up to 0007 here, while 123
    // keeps its three digits above at a width of 2.
    EXPECT_EQ(BlockFileName(game("x"), 7, 4), "0007-x.bin");
}

}  // namespace
}  // namespace cli
