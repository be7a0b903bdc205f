// The compilation reader: finds the chain of entry headers that ends exactly at the file's end.
#include "cli/listing.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/utf8.h"
#include "core/fs/file_system.h"
#include "core/rom_entry.h"

namespace cli {
namespace {

using Bytes = std::span<const std::uint8_t>;
using Magic = std::array<std::uint8_t, 4>;

bool HoldsMagic(Bytes bytes, std::size_t at, const Magic& magic) {
    return bytes.size() - at >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// The header at offset, if it is a well-formed entry of this profile that fits in the bytes.
std::optional<core::EntryHeader> EntryAt(Bytes bytes, std::size_t at, const Magic& magic) {
    if (bytes.size() - at < core::kEntryHeaderSize || !HoldsMagic(bytes, at, magic)) {
        return std::nullopt;
    }
    auto header = core::DecodeEntryHeader(bytes.subspan(at).first<core::kEntryHeaderSize>());
    // Every block is a multiple of 4 long, so an image that is not cannot be one.
    if (!header || header->imageLength % 4 != 0 ||
        header->imageLength > bytes.size() - at - core::kEntryHeaderSize) {
        return std::nullopt;
    }
    return header;
}

std::size_t EntryLength(const core::EntryHeader& header) {
    return core::kEntryHeaderSize + header.imageLength;
}

// Checked before anything is kept, so a long chain that breaks near the end costs no memory.
bool ChainsToEnd(Bytes bytes, std::size_t at, const Magic& magic) {
    while (at < bytes.size()) {
        const auto header = EntryAt(bytes, at, magic);
        if (!header) {
            return false;
        }
        at += EntryLength(*header);
    }
    return true;
}

BlockKind EntryKind(const core::EntryHeader& header) {
    if (header.biosMarker == 1 && header.title.empty()) {
        return BlockKind::Bios;
    }
    if (header.biosMarker == 0 && header.title == core::kEmptySlotTitle &&
        header.imageLength == core::kEmptySlotSize) {
        return BlockKind::EmptySlot;
    }
    return BlockKind::Game;
}

void AddLeadingBlocks(std::vector<Block>& blocks, std::int64_t length,
                      std::optional<std::int64_t> emulatorLength) {
    const auto add = [&](std::int64_t offset, std::int64_t size, BlockKind kind) {
        if (size > 0) {
            blocks.push_back({offset, size, kind, {}});
        }
    };
    if (emulatorLength && *emulatorLength == length) {
        add(0, length, BlockKind::EmulatorImage);
    } else if (emulatorLength && *emulatorLength + core::kSplashSize == length) {
        add(0, *emulatorLength, BlockKind::EmulatorImage);
        add(*emulatorLength, core::kSplashSize, BlockKind::Splash);
    } else {
        add(0, length, BlockKind::LeadingBlock);
    }
}

Listing Failure(std::string message) {
    Listing listing;
    listing.error = std::move(message);
    return listing;
}

void AppendFlags(std::string& line, std::uint16_t flags) {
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
    char field[64];
    std::snprintf(field, sizeof field, "  flags=%-20s", names.empty() ? "-" : names.c_str());
    line += field;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
    }
}

// A control character: C0 (below 0x20), DEL, or C1 (U+0080 to U+009F, C2 80 to C2 9F, where
// 0x9B starts a terminal command as ESC [ does).
bool IsControl(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead < 0x20 || lead == 0x7F;
    }
    return lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

// Titles are stored bytes, shown on a terminal: quotes and backslashes are escaped, and every
// byte that is not part of a printable UTF-8 character is shown as \xHH, so that one entry
// stays one line and no title can send the terminal a command. That is each byte of a control
// character and each byte of a malformed sequence (cut short, overlong, a surrogate, past
// U+10FFFF, a stray byte); the bytes after a malformed sequence's first are looked at anew.
std::string QuotedTitle(std::string_view title) {
    std::string quoted = "\"";
    for (std::size_t at = 0; at < title.size();) {
        const std::size_t length = base::Utf8SequenceLength(title, at);
        if (length == 0) {
            AppendEscaped(quoted, title.substr(at, 1));
            ++at;
            continue;
        }
        const std::string_view character = title.substr(at, length);
        at += length;
        if (IsControl(character)) {
            AppendEscaped(quoted, character);
            continue;
        }
        if (character == "\"" || character == "\\") {
            quoted += '\\';
        }
        quoted += character;
    }
    quoted += '"';
    return quoted;
}

}  // namespace

Listing ListCompilation(Bytes bytes, const Magic& magic,
                        std::optional<std::int64_t> emulatorLength) {
    int candidates = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        if (!HoldsMagic(bytes, at, magic)) {
            continue;
        }
        if (++candidates > kMaxCandidates) {
            return Failure("not a complete compilation: none of the first " +
                           std::to_string(kMaxCandidates) +
                           " places that look like an entry starts a chain of entries reaching "
                           "the end of the file (it may be cut short)");
        }
        if (!ChainsToEnd(bytes, at, magic)) {
            continue;
        }
        Listing listing;
        AddLeadingBlocks(listing.blocks, static_cast<std::int64_t>(at), emulatorLength);
        while (at < bytes.size()) {
            core::EntryHeader header = *EntryAt(bytes, at, magic);
            const std::size_t length = EntryLength(header);
            const BlockKind kind = EntryKind(header);
            listing.blocks.push_back({static_cast<std::int64_t>(at),
                                      static_cast<std::int64_t>(length), kind, std::move(header)});
            at += length;
        }
        return listing;
    }
    if (candidates == 0) {
        return Failure("not a compilation of this program: it holds no entry of its kind");
    }
    return Failure(
        "not a complete compilation: no chain of entries reaches the end of the file "
        "(it may be cut short)");
}

Listing ListCompilationFile(const std::string& path, const Magic& magic,
                            std::optional<std::int64_t> emulatorLength) {
    // Only a regular file opens; a pipe nobody writes to is refused instead of waited on.
    const core::fs::UniqueFile file = core::fs::OpenForReading(path);
    if (!file) {
        return Failure(core::fs::KindOf(path) == core::fs::Kind::Missing
                           ? "Can't open " + path
                           : path + " is not a regular file");
    }
    const std::int64_t length = core::fs::LengthOf(file.get());
    if (length > kMaxListedSize) {
        return Failure(path + " is too large to be a compilation (2 GiB or more)");
    }
    // Read rather than mapped: a mapped file that another program cuts short while it is
    // listed kills the reader with SIGBUS, where a read just sees the bytes that are left.
    // What the chain check then finds is reported as for any other bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
    const std::size_t filled = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        return Failure("Can't read " + path + ": " + std::strerror(errno));
    }
    bytes.resize(filled);
    return ListCompilation(bytes, magic, emulatorLength);
}

std::optional<std::int64_t> EmulatorImageLength(const core::BuildProfile& profile) {
    const core::fs::UniqueFile file = core::fs::OpenForReading(std::string(profile.emulatorFile));
    const std::int64_t length = file ? core::fs::LengthOf(file.get()) : -1;
    if (length < 0) {
        return std::nullopt;
    }
    return core::PaddedLength(length);
}

const char* KindName(BlockKind kind) {
    switch (kind) {
        case BlockKind::LeadingBlock:
            return "leading block";
        case BlockKind::EmulatorImage:
            return "emulator image";
        case BlockKind::Splash:
            return "splash";
        case BlockKind::Bios:
            return "BIOS";
        case BlockKind::EmptySlot:
            return "empty slot";
        case BlockKind::Game:
            return "game";
    }
    return "?";
}

std::string FormatBlock(const Block& block) {
    char start[64];
    std::snprintf(start, sizeof start, "0x%08" PRIx64 "  %-14s %9" PRId64,
                  static_cast<std::uint64_t>(block.offset), KindName(block.kind), block.length);
    std::string line = start;
    if (block.kind == BlockKind::Bios || block.kind == BlockKind::EmptySlot ||
        block.kind == BlockKind::Game) {
        AppendFlags(line, block.header.flags);
        char fields[48];
        std::snprintf(fields, sizeof fields,
                      "  follow=%-5" PRId32 "  bios=%u  title=", block.header.followValue,
                      unsigned{block.header.biosMarker});
        line += fields;
        line += QuotedTitle(block.header.title);
    }
    return line;
}

std::size_t CountEntries(const Listing& listing) {
    return static_cast<std::size_t>(
        std::count_if(listing.blocks.begin(), listing.blocks.end(), [](const Block& block) {
            return block.kind == BlockKind::Bios || block.kind == BlockKind::EmptySlot ||
                   block.kind == BlockKind::Game;
        }));
}

}  // namespace cli
