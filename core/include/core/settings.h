// The settings the program keeps in NGP.ini, as one typed record: each key's section, name,
// default and capacity, and the reads and writes the window and the command line make of them.
// SettingsFile (core/settings_file.h) is the key-level layer beneath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings_file.h"

namespace core {

inline constexpr std::string_view kSectionConfig = "config";
inline constexpr std::string_view kSectionRomList = "romlist";

inline constexpr std::string_view kKeySaveList = "savelist";      // integer, default 1
inline constexpr std::string_view kKeyBiosGames = "biosgames";    // integer, default 0
inline constexpr std::string_view kKeySmsBios = "smsbios";        // path, default empty
inline constexpr std::string_view kKeyGgBios = "ggbios";          // path, default empty
inline constexpr std::string_view kKeySplashFile = "splashfile";  // path, default empty
inline constexpr std::string_view kKeyLastDir = "lastdir";        // path, default "."
inline constexpr std::string_view kKeyCount = "count";            // integer, default 0

inline constexpr std::int32_t kSaveListDefault = 1;
inline constexpr std::int32_t kBiosGamesDefault = 0;
inline constexpr std::string_view kLastDirDefault = ".";

// The [config] keys but lastdir: read at start, written at close. Nothing read is checked
// further: a path is used as it stands, whether or not its file exists.
struct ConfigSettings {
    bool rememberList = kSaveListDefault != 0;  // savelist: not 0 = checked
    bool biosGames = kBiosGamesDefault != 0;    // biosgames: not 0 = checked
    std::string bios1Path;                      // smsbios: empty = none
    std::string bios2Path;                      // ggbios: empty = none
    std::string splashPath;                     // splashfile: empty = none
};

// The defaults where the file, the section or a key is missing; paths cut to kPathCapacity - 1.
ConfigSettings ReadConfigSettings(const SettingsFile& settings);
// In one rewrite, in the order savelist, biosgames, splashfile, smsbios, ggbios: the two check
// states as 0 or 1, an empty path as an empty value.
void WriteConfigSettings(const SettingsFile& settings, const ConfigSettings& config);

// lastdir: the folder the add chooser opens in, read each time it opens; "." when missing.
std::string ReadLastDir(const SettingsFile& settings);
// Written at once after each add by the chooser or by a drop.
void WriteLastDir(const SettingsFile& settings, std::string_view folder);

// The paths of romlist keys 0 to count - 1 that are present, in key order, read in one pass
// whose cost follows the keys in the file, not count. The first [romlist] section is read; names
// match in any letter case with blanks around them ignored; of duplicate keys the first wins; a
// key counts only when its name is exactly what "%i" writes for its number, so "01" and "+1" are
// not key 1. Values are cut to kPathCapacity - 1 bytes. Every present value is returned, also
// one without a directory separator: the game list skips those itself.
std::vector<std::string> ReadRememberedList(const SettingsFile& settings);

// The remembered list a build writes when asked: count, then the position of each game whose
// file opened, as it is written; stored in one rewrite when the build is complete.
class RememberedListWrite {
  public:
    explicit RememberedListWrite(std::size_t count);
    void add(std::size_t position, std::string path);
    void write(const SettingsFile& settings) const;

  private:
    std::vector<std::pair<std::string, std::string>> keys_;
};

}  // namespace core
