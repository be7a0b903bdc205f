// NGP.ini: reading single keys, rewriting the file a chunk at a time, and the remembered list.
#include "core/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "core/fs/file_system.h"
#include "ini_edit.h"
#include "ini_reader.h"
#include "ini_text.h"

namespace core {
namespace {

// The value of the first matching key in the first matching section, cut to capacity.
std::optional<std::string> ReadValue(const std::string& path, std::string_view section,
                                     std::string_view key, std::size_t capacity) {
    const fs::UniqueFile file = fs::OpenForReading(path);
    if (!file) {
        return std::nullopt;
    }
    IniLineReader reader(file.get(), {std::max(section.size(), key.size()), capacity});
    ReadIniLine line;
    bool inSection = false;
    while (reader.next(line)) {
        if (line.kind == IniLineKind::Section) {
            if (inSection) {
                break;  // only the first section of that name counts
            }
            inSection = IniLineIsNamed(line, section);
        } else if (inSection && line.kind == IniLineKind::Key && IniLineIsNamed(line, key)) {
            return std::move(line.value);
        }
    }
    return std::nullopt;
}

bool IsAllZero(std::string_view bytes) {
    // Each byte equal to the one before it, and the first a zero.
    return !bytes.empty() && bytes.front() == '\0' &&
           std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0;
}

// Writes a copy into a new file at increasing offsets. Chunks of zero bytes are passed over and
// so stay holes, as they may have been in the file copied; the length is set at the end.
struct SparseWriter {
    fs::ReplacementFile& file;
    std::int64_t length = 0;
    std::int64_t written = 0;  // the end of the last bytes written

    bool write(std::string_view bytes) {
        if (!IsAllZero(bytes)) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            if (!file.writeAllAt({data, bytes.size()}, length)) {
                return false;
            }
            written = length + static_cast<std::int64_t>(bytes.size());
        }
        length += static_cast<std::int64_t>(bytes.size());
        return true;
    }
    bool finish() const { return written == length || file.setLength(length); }
};

// Puts the file at target, open as former (empty: not there), with the edits made in its
// place: whole or not at all where the folder takes a new file, else rewritten in place when it
// is short enough to be held. The former file is closed before it is replaced: Windows does not
// replace a file that is open.
void StoreEdited(const std::string& target, bool exists, fs::UniqueFile& former,
                 std::span<const TextEdit> edits) {
    if (auto replacement = fs::ReplacementFile::create(target)) {
        SparseWriter writer{*replacement};
        const bool copied = CopyWithEdits(
            former.get(), edits, [&](std::string_view bytes) { return writer.write(bytes); });
        former.reset();
        if (copied && writer.finish()) {
            replacement->commit();
        }
        return;
    }
    if (!exists || !fs::IsWritableFile(target)) {
        return;
    }
    std::string content;
    const bool held = CopyWithEdits(former.get(), edits, [&](std::string_view bytes) {
        if (bytes.size() > kInPlaceRewriteLimit - content.size()) {
            return false;
        }
        content += bytes;
        return true;
    });
    former.reset();
    if (held) {
        fs::RewriteInPlace(target, content);
    }
}

}  // namespace

std::int32_t SettingsFile::readInt(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const {
    const auto value = ReadValue(path_, section, key, kIniIntCapacity);
    return value ? ParseIniInt(*value) : defaultValue;
}

std::string SettingsFile::readString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue, std::size_t capacity) const {
    auto value = ReadValue(path_, section, key, capacity);
    return value ? CutIniValue(fs::FromSettingsText(std::move(*value)), capacity)
                 : CutIniValue(defaultValue, capacity);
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
    fs::UniqueFile former;
    if (exists) {
        former = fs::OpenForReading(target);
        if (!former) {
            return;  // what cannot be read cannot be kept: leave it alone
        }
    }
    const auto edits = PlanKeyEdits(former.get(), section, keyValues);
    if (edits) {
        StoreEdited(target, exists, former, *edits);
    }
}

}  // namespace core
