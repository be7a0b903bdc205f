// Showing blocks as text and JSON: one line per block, titles and names escaped for a terminal,
// and the escapes read back.
#include "cli/listing.h"

#include <gtest/gtest.h>

#include "cli/extract_names.h"
#include "cli/listing_json.h"
#include "cli/messages.h"
#include "core/format.h"

namespace cli {
namespace {

TEST(ListingTest, OneLinePerBlock) {
    core::EntryHeader game;
    game.flags = core::FLAG_PAL | core::FLAG_GAMEGEAR | core::FLAG_SMS2 | core::FLAG_SPEEDHACK |
                 core::FLAG_FOLLOWMEM | 0x0102;
    game.followValue = 9999;
    game.title = "Say \"hi\"\\\x01";
    core::EntryHeader bios;
    bios.biosMarker = 1;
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

TEST(ListingTest, TitleBytesThatAreNoPrintableCharacterAreEscaped) {
    const struct {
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
    };
    for (const auto& c : cases) {
        core::EntryHeader header;
        header.title = c.title;
        const std::string line = FormatBlock({0, 64, core::BlockKind::Game, header});
        const std::string_view tail = std::string_view(line).substr(line.find("title=") + 6);
        EXPECT_EQ(tail, "\"" + std::string(c.shown) + "\"") << c.what;
    }
}

TEST(ListingTest, EscapedTitlesReadBackAsTheirBytes) {
    // Every byte value but zero, alone and between letters: what --list shows, --title-escaped
    // takes back.
    for (int value = 1; value < 256; ++value) {
        for (const std::string& title :
             {std::string(1, static_cast<char>(value)), "a" + std::string(1, char(value)) + "b"}) {
            EXPECT_EQ(UnescapeTitle(EscapeTitle(title)), title) << value;
        }
    }
    const struct {
        std::string_view text;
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quoted(c.name), c.shown) << c.name;
    }
}

TEST(ListingTest, BlocksAsJson) {
    core::EntryHeader game;
    game.flags = core::FLAG_PAL | core::FLAG_SMS2 | 0x0100;
    game.followValue = -3;
    game.imageLength = 1024;
    game.title = "Caf\xE9 \"q\"\x01";
    core::EntryHeader bios;
    bios.biosMarker = 1;
    bios.imageLength = 8;
    const struct {
        core::Block block;
        std::string_view json;
    } cases[] = {
        {{0, 1004, core::BlockKind::EmulatorImage, {}},
         R"({"offset": 0, "kind": "emulator_image", "length": 1004})"},
        {{4, 72, core::BlockKind::Bios, bios},
         R"({"offset": 4, "kind": "bios", "length": 72, "image_length": 8, "flags": [], )"
         R"("flags_value": 0, "follow": 0, "bios_marker": 1, "title": ""})"},
        {{76, 1088, core::BlockKind::Game, game},
         R"({"offset": 76, "kind": "game", "length": 1088, "image_length": 1024, )"
         R"("flags": ["pal", "sms2", "0x0100"], "flags_value": 265, "follow": -3, )"
         R"("bios_marker": 0, "title": "Caf)"
         "\xEF\xBF\xBD"
         R"( \"q\"\u0001", )"
         R"("title_bytes": [67, 97, 102, 233, 32, 34, 113, 34, 1]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonBlock(c.block), c.json);
    }
    EXPECT_EQ(JsonString("\xC2\x9B\x7F/"), R"("\u009B\u007F/")");
}

TEST(ListingTest, ExtractedFilesAreNamedSafely) {
    const auto game = [](std::string title) {
        core::EntryHeader header;
        header.title = std::move(title);
        return core::Block{0, 64, core::BlockKind::Game, header};
    };
    core::EntryHeader bios2;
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlockFileName(c.block, c.number, 2), c.name) << c.block.header.title;
    }
    EXPECT_EQ(BlockFileName(game("x"), 7, 4), "0007-x.bin");
}

}  // namespace
}  // namespace cli
