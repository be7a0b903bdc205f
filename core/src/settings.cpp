// The typed settings record read from and written to NGP.ini through SettingsFile.
#include "core/settings.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/fs/file_system.h"
#include "ini_reader.h"
#include "ini_text.h"

namespace core {
namespace {

// "count" and the longest number a romlist key can hold.
constexpr std::size_t kRomListNameBytes = 10;

}  // namespace

// Each read opens and scans the settings file anew, so a missing file simply yields the defaults.
// Any number but 0 counts as true.
ConfigSettings ReadConfigSettings(const SettingsFile& settings) {
    ConfigSettings config;
    config.rememberList = settings.readInt(kSectionConfig, kKeySaveList, kSaveListDefault) != 0;
    config.biosGames = settings.readInt(kSectionConfig, kKeyBiosGames, kBiosGamesDefault) != 0;
    config.bios1Path = settings.readString(kSectionConfig, kKeySmsBios, "", kPathCapacity);
    config.bios2Path = settings.readString(kSectionConfig, kKeyGgBios, "", kPathCapacity);
    config.splashPath = settings.readString(kSectionConfig, kKeySplashFile, "", kPathCapacity);
    return config;
}

// All five keys go into one writeStrings call, so the file is rewritten once and not five times.
// Nothing is reported back when the write fails.
void WriteConfigSettings(const SettingsFile& settings, const ConfigSettings& config) {
    const std::pair<std::string, std::string> values[] = {
        {std::string(kKeySaveList), config.rememberList ? "1" : "0"},
        {std::string(kKeyBiosGames), config.biosGames ? "1" : "0"},
        {std::string(kKeySplashFile), config.splashPath},
        {std::string(kKeySmsBios), config.bios1Path},
        {std::string(kKeyGgBios), config.bios2Path},
    };
    settings.writeStrings(kSectionConfig, values);
}

std::string ReadLastDir(const SettingsFile& settings) {
    return settings.readString(kSectionConfig, kKeyLastDir, kLastDirDefault, kPathCapacity);
}

void WriteLastDir(const SettingsFile& settings, std::string_view folder) {
    settings.writeString(kSectionConfig, kKeyLastDir, folder);
}

// Collects the list in one pass over the file, where a readString per position would scan it again
// each time. Without a count key the result is empty, whatever paths there are. Missing positions
// close up: with a count of 3 and only keys 0 and 2, two paths are returned.
std::vector<std::string> ReadRememberedList(const SettingsFile& settings) {
    const fs::UniqueFile file = fs::OpenForReading(settings.path());
    if (!file) {
        return {};
    }
    IniLineReader reader(file.get(), {kRomListNameBytes, kPathCapacity});
    ReadIniLine line;
    std::optional<std::int32_t> count;
    // Of duplicate keys the first stays. Once the count is known, no key at or beyond it is
    // kept, so that what is held follows what is returned.
    std::map<std::int32_t, std::string> paths;
    bool inSection = false;
    while (reader.next(line)) {
        if (line.kind == IniLineKind::Section) {
            if (inSection) {
                break;
            }
            // Only the first section of that name is read; the next section header of any name
            // ends the loop.
            inSection = IniLineIsNamed(line, kSectionRomList);
        } else if (inSection && line.kind == IniLineKind::Key && !line.nameCut) {
            if (IniNamesEqual(line.name, kKeyCount)) {
                if (!count) {
                    // Read as readInt reads it.
                    line.value.resize(std::min(line.value.size(), kIniIntCapacity - 1));
                    count = ParseIniInt(line.value);
                    // Paths that came before the count key are trimmed here: a count of 2 drops
                    // positions 2 and 5 but keeps 0 and 1. A negative count is raised to 0 and
                    // drops every position from 0 up.
                    paths.erase(paths.lower_bound(std::max(*count, 0)), paths.end());
                }
            } else if (const auto position = ListPosition(line.name);
                       position && (!count || *position < *count)) {
                paths.try_emplace(*position, std::move(line.value));
            }
        }
    }
    if (!count) {
        return {};
    }
    std::vector<std::string> list;
    list.reserve(paths.size());
    // The map is walked in ascending position, so the list's order does not depend on the order of
    // lines in the file. The cut follows the conversion, so that the capacity holds for the
    // converted text.
    for (auto& [position, path] : paths) {
        list.push_back(CutIniValue(fs::FromSettingsText(std::move(path)), kPathCapacity));
    }
    return list;
}

// The count is fixed here and not checked against the later add calls, so the caller must pass the
// number it means to add.
RememberedListWrite::RememberedListWrite(std::size_t count) {
    keys_.emplace_back(std::string(kKeyCount), std::to_string(count));
}

// Positions start at 0; one at or beyond the count would be ignored by ReadRememberedList.
void RememberedListWrite::add(std::size_t position, std::string path) {
    keys_.emplace_back(std::to_string(position), std::move(path));
}

// Hands over the count and paths together, in one rewrite of the file. Higher positions left from
// a longer list need no removal for reading, since the count already excludes them.
void RememberedListWrite::write(const SettingsFile& settings) const {
    settings.writeStrings(kSectionRomList, keys_);
}

}  // namespace core
