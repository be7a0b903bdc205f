// Recognising the lines of the settings file.
#include "ini_text.h"

#include <algorithm>
#include <limits>

namespace core {
namespace {

// Works on INI text held whole in memory: cuts it into lines, sorts each into section, key or
// other, and turns values into integers, cut strings or list positions. FindIniValue runs the
// first two steps over the content and compares names without regard to ASCII letter case. Lines,
// names and values are views into the caller's text and hold only as long as it does; CutIniValue
// returns a string of its own.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::vector<IniLine> SplitIniLines(std::string_view content) {
    std::vector<IniLine> lines;
    while (!content.empty()) {
        const std::size_t newline = content.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back({content, {}});
            break;
        }
        std::size_t textEnd = newline;
        if (textEnd > 0 && content[textEnd - 1] == '\r') {
            --textEnd;
        }
        // For "a=1\r\n" the text is "a=1" and the end "\r\n", so texts and ends joined in order
        // give back the content unchanged.
        lines.push_back(
            {content.substr(0, textEnd), content.substr(textEnd, newline + 1 - textEnd)});
        content.remove_prefix(newline + 1);
    }
    if (!lines.empty()) {
        lines.front().startsFile = true;
    }
    return lines;
}

ParsedIniLine ParseIniLine(const IniLine& line) {
    std::string_view text = line.text;
    // Editors that save UTF-8 may put a byte order mark in front of the file.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would stand before a '[' on the first line and hide that section.
    if (line.startsFile && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const std::string_view trimmed = TrimBlanks(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        std::string_view name = trimmed.substr(1);
        // Without a ']' find gives npos and the rest of the line is the name, so "[list" reads as
        // "[list]"; text behind the ']' is ignored.
        name = name.substr(0, name.find(']'));
        return {IniLineKind::Section, TrimBlanks(name), {}};
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    return {IniLineKind::Key, TrimBlanks(text.substr(0, equals)),
            TrimBlanks(text.substr(equals + 1))};
}

bool IniNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> FindIniValue(std::string_view content, std::string_view section,
                                             std::string_view key) {
    bool inSection = false;
    for (const IniLine& line : SplitIniLines(content)) {
        const ParsedIniLine parsed = ParseIniLine(line);
        if (parsed.kind == IniLineKind::Section) {
            if (inSection) {
                return std::nullopt;  // only the first section of that name counts
            }
            inSection = IniNamesEqual(parsed.name, section);
        } else if (inSection && parsed.kind == IniLineKind::Key &&
                   IniNamesEqual(parsed.name, key)) {
            return parsed.value;
        }
    }
    return std::nullopt;
}

std::int32_t ParseIniInt(std::string_view value) {
    std::size_t at = 0;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) {
        negative = value[at] == '-';
        ++at;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t magnitude = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        // Holding the magnitude at 2147483648 on each step keeps any number of digits from
        // overflowing. That is one more than the largest positive result, so "-2147483648" comes
        // out exact while "2147483648" is clamped to 2147483647 below.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (value[at] - '0'), -kMin);
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp(number, kMin, kMax));
}

std::string CutIniValue(std::string_view value, std::size_t capacity) {
    value = value.substr(0, value.find('\0'));
    // One byte of capacity is left for a terminator: "abcdef" with capacity 4 gives "abc", and
    // capacities 0 and 1 both give an empty string.
    return std::string(value.substr(0, capacity == 0 ? 0 : capacity - 1));
}

std::optional<std::int32_t> ListPosition(std::string_view key) {
    // Ten digits are enough for 2147483647 and cannot overflow the 64-bit sum. "0" passes but "01"
    // does not, so each position has just one spelling.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key.front() == '0')) {
        return std::nullopt;
    }
    std::int64_t number = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    if (number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace core
