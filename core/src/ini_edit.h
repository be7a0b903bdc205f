// Setting keys of one section of the settings file: the changes are found in one reading of
// the file, then made while the file is copied through in chunks, so that neither step holds
// more of the file than a buffer's worth whatever its length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// The line end of the lines added to a file that has no line end yet to follow: a new or empty
// file, or one of a single line without one. The settings file is written with this one; a
// build for a system whose files end their lines in CR LF may choose "\r\n" here.
#ifdef _WIN32
inline constexpr std::string_view kNewFileLineEnd = "\r\n";  // as the system's own INI files
#else
inline constexpr std::string_view kNewFileLineEnd = "\n";
#endif

// The bytes from offset `from` up to `to` replaced by text; from == to inserts it.
struct TextEdit {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::string text;
    friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

// The edits, in the order of the file, that set keys of section in the open file (nullptr:
// no file), as if each key was written on its own in order. The first section of that name and
// its first key of each name count. A present key keeps its line up to its value (its name as
// spelt there, the '=' and the blanks after it) and gets the new value in place of the rest of
// the text; a missing one gets a line of name, '=' and value after the section's last key line,
// or after a section line added at the end of the file. Added lines end as the file's first
// line does (a first line without an end gets one as a last line would, and that counts), or
// in newFileLineEnd when there are no lines. A key or value holding a line break is not
// written. Nothing when the file cannot be read.
std::optional<std::vector<TextEdit>> PlanKeyEdits(
    std::FILE* file, std::string_view section,
    std::span<const std::pair<std::string, std::string>> keyValues,
    std::string_view newFileLineEnd = kNewFileLineEnd);

// Takes the next bytes of a copy; false stops it.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Hands the open file (nullptr: empty) to sink in chunks with the edits made, reading it by
// position. False when reading or the sink fails, or when the file ends before an edit's place.
bool CopyWithEdits(std::FILE* file, std::span<const TextEdit> edits, const ByteSink& sink);

}  // namespace core
