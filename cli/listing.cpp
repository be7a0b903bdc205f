// Showing the blocks of a compilation as lines of text, titles escaped for a terminal.
#include "listing.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "base/utf8.h"
#include "core/format.h"

namespace cli {
namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string FlagNames(std::uint16_t flags) {
    static constexpr std::pair<std::uint32_t, const char*> kNames[] = {
        {core::FLAG_PAL, "pal"},
        {core::FLAG_GAMEGEAR, "gamegear"},
        {core::FLAG_SMS2, "sms2"},
        {core::FLAG_SPEEDHACK, "speedhack"},
        {core::FLAG_FOLLOWMEM, "followmem"},
    };
    std::string names;
    std::uint32_t rest = flags;
    for (const auto& [bit, name] : kNames) {
        if ((rest & bit) != 0) {
            names += names.empty() ? "" : ",";
            names += name;
            rest &= ~bit;
        }
    }
    if (rest != 0) {
        char unknown[16];
        std::snprintf(unknown, sizeof unknown, "0x%04" PRIx32, rest);
        names += names.empty() ? "" : ",";
        names += unknown;
    }
    return names.empty() ? "-" : names;
}

// Stored bytes shown on a terminal: every byte that is not part of a printable UTF-8 character
// is shown as \xHH, so that one entry stays one line and no title can send the terminal a
// command. That is each byte of a control character, of a bidirectional control or zero-width
// character (which would let a title move the text after it on the screen, or hide itself), and
// each byte of a malformed sequence (cut short, overlong, a surrogate, past U+10FFFF, a stray
// byte); the bytes after a malformed sequence's first are looked at anew.
std::string Escape(std::string_view bytes, std::string_view guarded) {
    std::string escaped;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = base::Utf8SequenceLength(bytes, at);
        if (length == 0) {
            AppendEscaped(escaped, bytes.substr(at, 1));
            ++at;
            continue;
        }
        const std::string_view character = bytes.substr(at, length);
        at += length;
        if (base::IsControlCharacter(character) || base::IsInvisibleFormatCharacter(character)) {
            AppendEscaped(escaped, character);
            continue;
        }
        if (length == 1 && guarded.find(character[0]) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += character;
    }
    return escaped;
}

std::string EscapeTitle(std::string_view title) {
    return Escape(title, "\"\\");
}

std::optional<std::string> UnescapeTitle(std::string_view text) {
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            bytes += text[at];
            continue;
        }
        if (at + 1 < text.size() && (text[at + 1] == '\\' || text[at + 1] == '"')) {
            bytes += text[++at];
            continue;
        }
        if (at + 3 >= text.size() || text[at + 1] != 'x') {
            return std::nullopt;
        }
        const int high = HexDigit(text[at + 2]);
        const int low = HexDigit(text[at + 3]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return std::nullopt;
        }
        bytes += static_cast<char>(high * 16 + low);
        at += 3;
    }
    return bytes;
}

const char* KindName(core::BlockKind kind) {
    switch (kind) {
        case core::BlockKind::LeadingBlock:
            return "leading block";
        case core::BlockKind::EmulatorImage:
            return "emulator image";
        case core::BlockKind::Splash:
            return "splash";
        case core::BlockKind::Bios:
            return "BIOS";
        case core::BlockKind::EmptySlot:
            return "empty slot";
        case core::BlockKind::Game:
            return "game";
    }
    return "?";
}

std::string FormatBlock(const core::Block& block) {
    char start[64];
    std::snprintf(start, sizeof start, "0x%08" PRIx64 "  %-14s %9" PRId64,
                  static_cast<std::uint64_t>(block.offset), KindName(block.kind), block.length);
    std::string line = start;
    if (core::IsEntry(block.kind)) {
        char flags[64];
        std::snprintf(flags, sizeof flags, "  flags=%-20s", FlagNames(block.header.flags).c_str());
        line += flags;
        char fields[48];
        std::snprintf(fields, sizeof fields,
                      "  follow=%-5" PRId32 "  bios=%u  title=", block.header.followValue,
                      unsigned{block.header.biosMarker});
        line += fields;
        line += '"' + EscapeTitle(block.header.title) + '"';
    }
    return line;
}

}  // namespace cli
