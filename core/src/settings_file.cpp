// NGP.ini: reading single keys, rewriting the file as a whole, and the remembered list.
#include "core/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "core/fs/file_system.h"
#include "ini_text.h"

namespace core {
namespace {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const fs::UniqueFile file = fs::OpenForReading(path);
    if (!file) {
        return std::nullopt;
    }
    std::string content;
    char chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        content.append(chunk, got);
        if (got < sizeof chunk) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    return content;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The end given to a last line that had none when a line is added after it. A carriage return
// at the end of its text would otherwise join the new line feed as one line end and drop out
// of the text, changing what the line reads as.
std::string_view EndForLastLine(std::string_view text) {
    return !text.empty() && text.back() == '\r' ? "\r\n" : "\n";
}

// The file's text with the keys set, as if each had been written on its own, in order.
std::string EditedContent(std::string_view content, std::string_view section,
                          std::span<const std::pair<std::string, std::string>> keyValues) {
    const std::vector<IniLine> lines = SplitIniLines(content);
    std::optional<std::size_t> sectionLine;
    std::size_t insertAfter = 0;  // the last key line of the section, or its section line
    std::unordered_map<std::string, std::size_t> present;  // first key line of each name
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedIniLine parsed = ParseIniLine(lines[i]);
        if (parsed.kind == IniLineKind::Section) {
            if (sectionLine) {
                break;
            }
            if (IniNamesEqual(parsed.name, section)) {
                sectionLine = i;
                insertAfter = i;
            }
        } else if (sectionLine && parsed.kind == IniLineKind::Key) {
            present.try_emplace(LowerAscii(parsed.name), i);
            insertAfter = i;
        }
    }

    std::vector<std::optional<std::string>> replaced(lines.size());
    std::vector<std::string> added;
    std::unordered_map<std::string, std::size_t> addedIndex;
    for (const auto& [key, value] : keyValues) {
        // A line break would end the line early and let the rest pass for other lines.
        if (HoldsLineBreak(key) || HoldsLineBreak(value)) {
            continue;
        }
        std::string line = key + "=" + value;
        const std::string name = LowerAscii(key);
        if (const auto found = present.find(name); found != present.end()) {
            replaced[found->second] = std::move(line);
        } else if (const auto again = addedIndex.find(name); again != addedIndex.end()) {
            added[again->second] = std::move(line);
        } else {
            addedIndex.emplace(name, added.size());
            added.push_back(std::move(line));
        }
    }

    std::string result;
    result.reserve(content.size() + 64 * (added.size() + 1));
    const auto appendAdded = [&] {
        for (const std::string& line : added) {
            result += line;
            result += '\n';
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result += replaced[i] ? std::string_view(*replaced[i]) : lines[i].text;
        result += lines[i].end;
        if (sectionLine && i == insertAfter && !added.empty()) {
            if (lines[i].end.empty()) {
                result += EndForLastLine(lines[i].text);
            }
            appendAdded();
        }
    }
    if (!sectionLine && !added.empty()) {
        if (!lines.empty() && lines.back().end.empty()) {
            result += EndForLastLine(lines.back().text);
        }
        result += '[';
        result += section;
        result += "]\n";
        appendAdded();
    }
    return result;
}

// Puts content in place of the file at target: whole or not at all where the folder takes a
// temporary file, else rewritten in place.
void StoreContent(const std::string& target, bool exists, std::string_view content) {
    if (auto replacement = fs::ReplacementFile::Create(target)) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
        if (replacement->WriteAllAt({bytes, content.size()}, 0)) {
            replacement->Commit();
        }
        return;
    }
    if (exists && fs::IsWritableFile(target)) {
        fs::RewriteInPlace(target, content);
    }
}

}  // namespace

std::int32_t SettingsFile::readInt(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const {
    const auto content = ReadWholeFile(path_);
    if (!content) {
        return defaultValue;
    }
    const auto value = FindIniValue(*content, section, key);
    return value ? ParseIniInt(*value) : defaultValue;
}

std::string SettingsFile::readString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue, std::size_t capacity) const {
    const auto content = ReadWholeFile(path_);
    const auto value = content ? FindIniValue(*content, section, key) : std::nullopt;
    return CutIniValue(value ? *value : defaultValue, capacity);
}

void SettingsFile::writeString(std::string_view section, std::string_view key,
                               std::string_view value) const {
    const std::pair<std::string, std::string> keyValue{std::string(key), std::string(value)};
    writeStrings(section, std::span(&keyValue, 1));
}

void SettingsFile::writeStrings(
    std::string_view section,
    std::span<const std::pair<std::string, std::string>> keyValues) const {
    if (path_.empty()) {
        return;
    }
    const std::string target = fs::ResolveLinks(path_);
    const fs::Kind kind = fs::KindOf(target);
    const bool exists = kind != fs::Kind::Missing;
    if (exists && kind != fs::Kind::Regular) {
        return;
    }
    std::string content;
    if (exists) {
        auto former = ReadWholeFile(target);
        if (!former) {
            return;  // what cannot be read cannot be kept: leave it alone
        }
        content = std::move(*former);
    }
    StoreContent(target, exists, EditedContent(content, section, keyValues));
}

std::vector<std::string> ReadRememberedList(const SettingsFile& settings) {
    const auto content = ReadWholeFile(settings.path());
    if (!content) {
        return {};
    }
    std::optional<std::int32_t> count;
    std::vector<std::pair<std::int32_t, std::string_view>> keys;
    bool inSection = false;
    for (const IniLine& line : SplitIniLines(*content)) {
        const ParsedIniLine parsed = ParseIniLine(line);
        if (parsed.kind == IniLineKind::Section) {
            if (inSection) {
                break;
            }
            inSection = IniNamesEqual(parsed.name, kSectionRomList);
        } else if (inSection && parsed.kind == IniLineKind::Key) {
            if (IniNamesEqual(parsed.name, kKeyCount)) {
                if (!count) {
                    count = ParseIniInt(parsed.value);
                }
            } else if (const auto position = ListPosition(parsed.name)) {
                keys.emplace_back(*position, parsed.value);
            }
        }
    }
    const std::int32_t limit = count.value_or(0);
    // Stable, so that of duplicate keys the first stays in front and wins.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].first >= limit) {
            break;
        }
        if (i == 0 || keys[i].first != keys[i - 1].first) {
            paths.push_back(CutIniValue(keys[i].second, kPathCapacity));
        }
    }
    return paths;
}

}  // namespace core
