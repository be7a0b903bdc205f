// The INI text of the settings file: its lines, and how section and key lines are recognised.
// These work on a text held whole; the program reads the file itself through IniLineReader
// (core/ini_reader.h), which follows the same rules a buffer at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct IniLine {
    std::string_view text;  // without its line end
    std::string_view end;   // "\n", "\r\n", or empty for a last line without one
    bool startsFile = false;
};

// CRLF and LF line ends are read alike; each line keeps its own end for rewriting.
std::vector<IniLine> SplitIniLines(std::string_view content);

enum class IniLineKind { Other, Section, Key };

struct ParsedIniLine {
    IniLineKind kind = IniLineKind::Other;
    std::string_view name;   // section or key name, blanks around it removed
    std::string_view value;  // a key's value: the text after the first '=', blanks removed
};

// A byte order mark in front of the file is passed over (and kept in the line's text).
ParsedIniLine ParseIniLine(const IniLine& line);

// Section and key names match whatever their letter case.
bool IniNamesEqual(std::string_view a, std::string_view b);

// The value of the first matching key in the first matching section.
std::optional<std::string_view> FindIniValue(std::string_view content, std::string_view section,
                                             std::string_view key);

// An integer value read like strtol: optionally signed leading decimal digits, 0 when there are
// none, clamped to the 32-bit range.
std::int32_t ParseIniInt(std::string_view value);
// The bytes of a value an integer is read from, less one: enough for any number the 32-bit range
// holds, with signs, blanks and leading zeros to spare.
inline constexpr std::size_t kIniIntCapacity = 64;

// A value as a text of at most capacity - 1 bytes; it ends at a zero byte, as a C string would.
std::string CutIniValue(std::string_view value, std::size_t capacity);

// When key is the decimal form "%i" gives of a number from 0 up, that number.
std::optional<std::int32_t> ListPosition(std::string_view key);

}  // namespace core
