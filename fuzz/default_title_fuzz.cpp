// Fuzzing DefaultTitle: any bytes as a file name give at most 31 bytes, cut only between the
// characters of the name, so a name that was valid UTF-8 gives a title that is too.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rom_entry.h"
#include "fuzz_input.h"

namespace {

// Length of the valid UTF-8 sequence at text[at], or 0 when the byte there starts none.
// Written from the encoding's table, independently of the program's own decoder.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const std::size_t left = text.size() - at;
    const auto tail = [&](std::size_t i) { return i < left && (b(i) & 0xC0) == 0x80; };
    const unsigned char lead = b(0);
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return tail(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!tail(1) || !tail(2)) {
            return 0;
        }
        const unsigned code = (lead & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
        return code >= 0x800 && (code < 0xD800 || code > 0xDFFF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!tail(1) || !tail(2) || !tail(3)) {
            return 0;
        }
        const unsigned code =
            (lead & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
        return code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// The places between characters: a valid sequence is one character, any other byte is one.
std::vector<bool> Boundaries(std::string_view text) {
    std::vector<bool> boundary(text.size() + 1, false);
    boundary[0] = true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        at += length == 0 ? 1 : length;
        boundary[at] = true;
    }
    return boundary;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

void CheckCut(std::string_view name, const std::string& cut, std::size_t limit) {
    FUZZ_CHECK(cut.size() <= limit);
    FUZZ_CHECK(name.size() >= cut.size());
    FUZZ_CHECK(Boundaries(name)[cut.size()]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);

    const std::string cut = core::CutTitle(name);
    CheckCut(name, cut, core::kTitleCapacity);
    FUZZ_CHECK(name.substr(0, cut.size()) == cut);
    // Nothing is cut that did not have to be.
    FUZZ_CHECK(name.size() <= core::kTitleCapacity ? cut.size() == name.size()
                                                   : cut.size() + 4 > core::kTitleCapacity);

    const std::string title = core::DefaultTitle(name);
    CheckCut(name, title, core::kTitleCapacity);
    // The name's own bytes, but for '_' turned into a blank after the first.
    for (std::size_t i = 0; i < title.size(); ++i) {
        const bool blanked = i > 0 && name[i] == '_' && title[i] == ' ';
        FUZZ_CHECK(title[i] == name[i] || blanked);
        FUZZ_CHECK(i == 0 || (title[i] != '_' && title[i] != '('));
    }
    // The name up to the first place between characters at or beyond the title's limit.
    const std::vector<bool> boundary = Boundaries(name);
    std::size_t region = std::min(name.size(), core::kTitleCapacity);
    while (!boundary[region]) {
        ++region;
    }
    if (IsValidUtf8(name.substr(0, region))) {
        FUZZ_CHECK(IsValidUtf8(title));
    }

    const std::uint32_t flags = core::DefaultFlags(name);
    FUZZ_CHECK(flags == 0 || flags == core::FLAG_GAMEGEAR);
    return 0;
}
