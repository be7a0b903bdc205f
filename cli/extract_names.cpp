// Naming the files that --extract writes.
#include "extract_names.h"

#include "base/utf8.h"
#include "core/format.h"

namespace cli {
namespace {

// Builds a block's file name from its padded number, a dash and a fixed name for its kind, or for
// a game its title. Title text passes through SafeNamePart first, which replaces characters and
// never drops them, so a non-empty title stays non-empty. The number in front tells apart games
// with equal titles.
constexpr std::string_view kRefusedInNames = "/\\:*?\"<>|";

}  // namespace

std::string SafeNamePart(std::string_view title) {
    std::string name;
    for (std::size_t at = 0; at < title.size();) {
        const std::size_t length = base::Utf8SequenceLength(title, at);
        const std::string_view character = title.substr(at, length == 0 ? 1 : length);
        at += character.size();
        // A length of 0 marks a byte that starts no valid sequence; it is consumed alone, so the
        // loop advances. Refused characters are all ASCII, so only single bytes are looked up.
        const bool safe = length != 0 && !base::IsControlCharacter(character) &&
                          !base::IsInvisibleFormatCharacter(character) &&
                          (length > 1 || kRefusedInNames.find(character[0]) == std::string::npos);
        name += safe ? character : "_";
    }
    // A leading dot hides a file and a leading dash reads as an option; Windows drops a trailing
    // dot or blank from a name.
    if (!name.empty() && (name.front() == '.' || name.front() == '-')) {
        name.front() = '_';
    }
    if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        // One replacement is enough, as the name then ends in '_': "a.." becomes "a._".
        name.back() = '_';
    }
    return name;
}

std::string BlockFileName(const core::Block& block, std::size_t number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) {
        // The width is a minimum: 7 at width 3 gives "007", 1234 stays whole. The size test keeps
        // the unsigned subtraction from wrapping.
        digits.insert(0, width - digits.size(), '0');
    }
    std::string what;
    switch (block.kind) {
        case core::BlockKind::LeadingBlock:
            what = "leading-block.bin";
            break;
        case core::BlockKind::EmulatorImage:
            what = "emulator.gba";
            break;
        case core::BlockKind::Splash:
            what = "splash.bin";
            break;
        case core::BlockKind::Bios:
            // The flags are compared whole, so any further bit set gives "bios.bin".
            what = block.header.flags == 0                     ? "bios1.bin"
                   : block.header.flags == core::FLAG_GAMEGEAR ? "bios2.bin"
                                                               : "bios.bin";
            break;
        case core::BlockKind::EmptySlot:
            what = "empty-slot.bin";
            break;
        case core::BlockKind::Game: {
            const std::string title = SafeNamePart(block.header.title);
            what = (title.empty() ? "game" : title) + ".bin";
            break;
        }
    }
    return digits + "-" + what;
}

}  // namespace cli
