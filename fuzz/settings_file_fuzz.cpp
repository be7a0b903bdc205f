// Fuzzing NGP.ini: any bytes as the file, then reads and writes of keys decoded from the input.
// A written key reads back its value, every line the write did not touch keeps its text and
// order, and no other key reads differently afterwards. Reads of single keys give what the same
// rules give over the whole text.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "fuzz_input.h"
#include "ini_text.h"
#include "scratch_folder.h"

namespace {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

constexpr std::size_t kMaxOperations = 16;
// Keys whose values are compared before and after each write; the latest ones are kept.
constexpr std::size_t kMaxProbes = 16;
constexpr std::size_t kMaxNameBytes = 12;
constexpr std::size_t kMaxValueBytes = 48;

const char* const kKnownNames[] = {
    "config", "romlist", "CONFIG",     "RomList", "savelist", "biosgames", "smsbios",
    "ggbios", "lastdir", "splashfile", "count",   "COUNT",    "0",         "1",
    "2",      "01",      "a",          "A",       "",
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string TrimBlanks(std::string text) {
    while (!text.empty() && IsBlank(text.back())) {
        text.pop_back();
    }
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

std::string Without(std::string text, std::string_view forbidden) {
    std::erase_if(text, [&](char c) { return forbidden.find(c) != std::string_view::npos; });
    return TrimBlanks(std::move(text));
}

// A section or key name the file can hold: no '=', brackets, line breaks, NUL or outer blanks.
std::string TakeName(fuzz::FuzzInput& in) {
    const std::size_t choice = in.byte();
    if (choice < 2 * std::size(kKnownNames)) {
        return kKnownNames[choice % std::size(kKnownNames)];
    }
    return Without(in.text(in.below(kMaxNameBytes + 1)), std::string_view("=[]\r\n\0", 6));
}

// A value the file can hold: no line breaks, NUL or outer blanks.
std::string TakeValue(fuzz::FuzzInput& in) {
    return Without(in.text(in.below(kMaxValueBytes + 1)), std::string_view("\r\n\0", 3));
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

struct Line {
    std::string text;
    std::string end;  // "\n", "\r\n", or empty for a last line without one
};

// The file's lines as the reader splits them.
std::vector<Line> Lines(const std::string& content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back({content.substr(start), ""});
            break;
        }
        const bool crlf = end > start && content[end - 1] == '\r';
        const std::size_t textEnd = crlf ? end - 1 : end;
        lines.push_back({content.substr(start, textEnd - start), crlf ? "\r\n" : "\n"});
        start = end + 1;
    }
    return lines;
}

// The end a last line without one gets when a line is added after it: a carriage return at the
// end of its text stays text.
std::string EndAdded(const Line& last, const std::string& lineEnd) {
    return !last.text.empty() && last.text.back() == '\r' ? "\r\n" : lineEnd;
}

// The line end of the lines a write adds: the first line's, or the one it gets.
std::string LineEndOf(const std::vector<Line>& lines) {
    if (lines.empty()) {
        return "\n";
    }
    return lines.front().end.empty() ? EndAdded(lines.front(), "\n") : lines.front().end;
}

// The key name of a line that holds one, compared as the reader compares names.
std::optional<std::string> KeyNameOf(const std::string& line) {
    const std::string trimmed = TrimBlanks(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    return Lower(TrimBlanks(line.substr(0, equals)));
}

// The values a write stores: the last one given for each name, in the order first given, under
// the name as first given (a line it adds keeps that spelling when its value is set again).
KeyValues FinalValues(const KeyValues& written) {
    KeyValues result;
    for (const auto& keyValue : written) {
        const auto same = std::find_if(result.begin(), result.end(), [&](const auto& kv) {
            return Lower(kv.first) == Lower(keyValue.first);
        });
        if (same != result.end()) {
            same->second = keyValue.second;
        } else {
            result.push_back(keyValue);
        }
    }
    return result;
}

// A replaced key line keeps its text up to its value: the name as spelt, '=' and blanks.
std::string KeptOfKeyLine(const std::string& text) {
    std::size_t end = text.find('=') + 1;
    while (end < text.size() && IsBlank(text[end])) {
        ++end;
    }
    return text.substr(0, end);
}

// The new lines are the old ones in their order, except that a line of a written key may hold
// its new value after what it kept, and that the written key lines and the section's own line
// may have been added. Every added line ends as the first line does; of the old lines only the
// last may have got a line end.
void CheckUntouchedLinesKept(const std::string& before, const std::string& after,
                             const std::string& section, const KeyValues& written) {
    const std::vector<Line> oldLines = Lines(before);
    const std::vector<Line> newLines = Lines(after);
    const std::string lineEnd = LineEndOf(oldLines);
    const auto writtenLine = [&](const std::string& text) -> const std::string* {
        for (const auto& [key, value] : written) {
            if (text == key + "=" + value) {
                return &key;
            }
        }
        return nullptr;
    };
    const auto replacedBy = [&](const std::string& old, const std::string& now) {
        const auto name = KeyNameOf(old);
        return name && std::any_of(written.begin(), written.end(), [&](const auto& kv) {
                   return Lower(kv.first) == *name && now == KeptOfKeyLine(old) + kv.second;
               });
    };
    const auto endKept = [&](std::size_t i, std::size_t j) {
        const Line& old = oldLines[i];
        if (!old.end.empty() || i + 1 < oldLines.size()) {
            return newLines[j].end == old.end;
        }
        return newLines[j].end.empty() || newLines[j].end == EndAdded(newLines[j], lineEnd);
    };
    std::size_t replaced = 0;
    std::size_t added = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < oldLines.size() || j < newLines.size()) {
        if (i < oldLines.size() && j < newLines.size() && oldLines[i].text == newLines[j].text) {
            FUZZ_CHECK(endKept(i, j));
            ++i;
            ++j;
            continue;
        }
        if (i < oldLines.size() && j < newLines.size() &&
            replacedBy(oldLines[i].text, newLines[j].text)) {
            FUZZ_CHECK(endKept(i, j));
            ++replaced;
            ++i;
            ++j;
            continue;
        }
        FUZZ_CHECK(j < newLines.size());  // an old line was lost
        FUZZ_CHECK(writtenLine(newLines[j].text) != nullptr ||
                   newLines[j].text == "[" + section + "]");
        FUZZ_CHECK(newLines[j].end == lineEnd);
        ++added;
        ++j;
    }
    FUZZ_CHECK(replaced <= written.size());
    FUZZ_CHECK(added <= written.size() + 1);
}

struct Probe {
    std::string section;
    std::string key;
    friend bool operator==(const Probe&, const Probe&) = default;
};

void AddProbe(std::vector<Probe>& probes, Probe probe) {
    if (std::find(probes.begin(), probes.end(), probe) != probes.end()) {
        return;
    }
    if (probes.size() == kMaxProbes) {
        probes.erase(probes.begin());
    }
    probes.push_back(std::move(probe));
}

void Write(const core::SettingsFile& settings, const std::string& section,
           const KeyValues& keyValues, const std::vector<Probe>& probes) {
    const std::string before = fuzz::ReadWholeFile(settings.path());
    if (keyValues.size() == 1) {
        settings.writeString(section, keyValues[0].first, keyValues[0].second);
    } else {
        settings.writeStrings(section, keyValues);
    }
    const std::string after = fuzz::ReadWholeFile(settings.path());
    const KeyValues stored = FinalValues(keyValues);

    for (const auto& [key, value] : stored) {
        const std::string read = settings.readString(section, key, "\n", value.size() + 1);
        FUZZ_CHECK(read == value);
        if (!value.empty()) {
            FUZZ_CHECK(settings.readString(section, key, "", value.size()) ==
                       value.substr(0, value.size() - 1));
        }
    }
    CheckUntouchedLinesKept(before, after, section, stored);

    for (const Probe& probe : probes) {
        const bool written = core::IniNamesEqual(probe.section, section) &&
                             std::any_of(stored.begin(), stored.end(), [&](const auto& kv) {
                                 return core::IniNamesEqual(kv.first, probe.key);
                             });
        if (!written) {
            FUZZ_CHECK(core::FindIniValue(before, probe.section, probe.key) ==
                       core::FindIniValue(after, probe.section, probe.key));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::size_t fileBytes = in.below(in.remaining() + 1);
    const core::SettingsFile settings(fuzz::WriteScratchFile("NGP.ini", in.text(fileBytes)));

    std::vector<Probe> probes = {{"config", "savelist"}, {"romlist", "count"}, {"romlist", "0"}};
    for (std::size_t op = 0; op < kMaxOperations && !in.empty(); ++op) {
        const std::uint8_t kind = in.byte() % 5;
        std::string section = TakeName(in);
        if (kind == 0) {
            const std::string key = TakeName(in);
            const std::size_t capacity = in.below(64);
            const std::string read = settings.readString(section, key, "default", capacity);
            FUZZ_CHECK(read.size() + 1 <= std::max<std::size_t>(capacity, 1));
            FUZZ_CHECK(read.find_first_of(std::string_view("\n\0", 2)) == std::string::npos);
            // Read a buffer at a time, the file gives what the whole text gives.
            const std::string content = fuzz::ReadWholeFile(settings.path());
            const auto value = core::FindIniValue(content, section, key);
            FUZZ_CHECK(read == core::CutIniValue(value.value_or("default"), capacity));
            AddProbe(probes, {std::move(section), key});
        } else if (kind == 1) {
            const std::string key = TakeName(in);
            const std::int32_t read = settings.readInt(section, key, -7);
            const std::string content = fuzz::ReadWholeFile(settings.path());
            const auto value = core::FindIniValue(content, section, key);
            FUZZ_CHECK(read == (value ? core::ParseIniInt(core::CutIniValue(*value, 64)) : -7));
            AddProbe(probes, {std::move(section), key});
        } else if (kind == 2 || kind == 3) {
            KeyValues keyValues;
            const std::size_t count = kind == 2 ? 1 : 1 + in.below(3);
            for (std::size_t k = 0; k < count; ++k) {
                std::string key = TakeName(in);
                keyValues.emplace_back(key, TakeValue(in));
                AddProbe(probes, {section, std::move(key)});
            }
            Write(settings, section, keyValues, probes);
        } else {
            for (const std::string& path : core::ReadRememberedList(settings)) {
                FUZZ_CHECK(path.size() < core::kPathCapacity);
            }
        }
    }
    return 0;
}
