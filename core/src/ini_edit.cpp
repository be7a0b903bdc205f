// Finding and making the changes that set keys of the settings file.
#include "ini_edit.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "core/fs/file_system.h"

#include "ini_reader.h"
#include "ini_text.h"

namespace core {
namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 16;

bool HoldsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The end given to a last line that had none when a line is added after it. A carriage return
// at the end of its text would otherwise join a new line feed as one line end and drop out of
// the text, changing what the line reads as.
std::string_view EndForLastLine(bool textEndsInCr, std::string_view lineEnd) {
    return textEndsInCr ? "\r\n" : lineEnd;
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

struct KeyToSet {
    std::string_view key;
    std::string_view value;
    bool present = false;  // its line in the section is found
};

// The values a write stores: the last one given for each name, in the order first given, and
// where each name (in small letters) is among them.
struct KeysToSet {
    std::vector<KeyToSet> keys;
    std::unordered_map<std::string, std::size_t> byName;
};

KeysToSet KeysOf(std::span<const std::pair<std::string, std::string>> keyValues) {
    KeysToSet set;
    for (const auto& [key, value] : keyValues) {
        // A line break would end the line early and let the rest pass for other lines.
        if (HoldsLineBreak(key) || HoldsLineBreak(value)) {
            continue;
        }
        const auto [at, added] = set.byName.try_emplace(LowerAscii(key), set.keys.size());
        if (added) {
            set.keys.push_back({key, value});
        } else {
            set.keys[at->second].value = value;
        }
    }
    return set;
}

bool IsNamed(const ReadIniLine& line, std::string_view name) {
    return !line.nameCut && IniNamesEqual(line.name, name);
}

// The line that added lines follow.
struct LineToFollow {
    std::int64_t next = 0;  // where the line after it starts
    bool needsEnd = false;  // the last line of the file, without a line end
    bool endsInCr = false;  // its text ends in a carriage return once written
};

LineToFollow Follow(const ReadIniLine& line, bool replaced) {
    // A replaced line ends in its new value, which holds no carriage return.
    return {line.next(), line.end == IniLineEnd::None, line.textEndsInCr && !replaced};
}

}  // namespace

std::optional<std::vector<TextEdit>> PlanKeyEdits(
    std::FILE* file, std::string_view section,
    std::span<const std::pair<std::string, std::string>> keyValues,
    std::string_view newFileLineEnd) {
    KeysToSet set = KeysOf(keyValues);
    std::size_t nameBytes = section.size();
    for (const KeyToSet& k : set.keys) {
        nameBytes = std::max(nameBytes, k.key.size());
    }
    IniLineReader reader(file, {nameBytes, 0});
    ReadIniLine line;
    std::vector<TextEdit> edits;
    std::string_view lineEnd = newFileLineEnd;
    bool firstLine = true;
    bool inSection = false;
    LineToFollow follow;  // the section's last key line or section line, else the last line
    while (reader.next(line)) {
        if (firstLine) {
            firstLine = false;
            // A first line without an end is the only one: the end it gets sets the style.
            lineEnd = line.end != IniLineEnd::None ? TextOf(line.end)
                                                   : EndForLastLine(line.textEndsInCr, lineEnd);
        }
        if (line.kind == IniLineKind::Section) {
            if (inSection) {
                break;  // only the first section of that name counts
            }
            if (IsNamed(line, section)) {
                inSection = true;
                follow = Follow(line, false);
                continue;
            }
        } else if (inSection && line.kind == IniLineKind::Key) {
            bool replaced = false;
            if (!line.nameCut) {
                const auto found = set.byName.find(LowerAscii(line.name));
                if (found != set.byName.end() && !set.keys[found->second].present) {
                    KeyToSet& k = set.keys[found->second];
                    k.present = true;
                    edits.push_back({line.valueStart, line.textEnd, std::string(k.value)});
                    replaced = true;
                }
            }
            follow = Follow(line, replaced);
            continue;
        }
        if (!inSection) {
            follow = Follow(line, false);
        }
    }
    if (reader.failed()) {
        return std::nullopt;
    }

    std::string added;
    for (const KeyToSet& k : set.keys) {
        if (!k.present) {
            added.append(k.key).append("=").append(k.value).append(lineEnd);
        }
    }
    if (!added.empty()) {
        std::string text;
        if (follow.needsEnd) {
            text = EndForLastLine(follow.endsInCr, lineEnd);
        }
        if (!inSection) {
            text.append("[").append(section).append("]").append(lineEnd);
        }
        text += added;
        edits.push_back({follow.next, follow.next, std::move(text)});
    }
    return edits;
}

bool CopyWithEdits(std::FILE* file, std::span<const TextEdit> edits, const ByteSink& sink) {
    const std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    std::int64_t at = 0;  // the next byte of the file to copy
    // Copies up to stop, or to the end of the file when stop is negative.
    const auto copyUpTo = [&](std::int64_t stop) {
        while (stop < 0 || at < stop) {
            const std::size_t want = stop < 0
                                         ? kCopyChunk
                                         : static_cast<std::size_t>(std::min<std::int64_t>(
                                               static_cast<std::int64_t>(kCopyChunk), stop - at));
            const std::ptrdiff_t got =
                file == nullptr ? 0 : fs::ReadAt(file, buffer.get(), want, at);
            if (got <= 0) {
                // An edit beyond the end means the file changed since it was read.
                return got == 0 && stop < 0;
            }
            if (!sink(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) {
                return false;
            }
            at += got;
        }
        return true;
    };
    for (const TextEdit& edit : edits) {
        if (!copyUpTo(edit.from) || (!edit.text.empty() && !sink(edit.text))) {
            return false;
        }
        at = edit.to;
    }
    return copyUpTo(-1);
}

}  // namespace core
