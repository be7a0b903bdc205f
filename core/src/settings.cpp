// The typed settings record read from and written to NGP.ini through SettingsFile.
#include "core/settings.h"

namespace core {

ConfigSettings ReadConfigSettings(const SettingsFile& settings) {
    ConfigSettings config;
    config.rememberList = settings.readInt(kSectionConfig, kKeySaveList, kSaveListDefault) != 0;
    config.biosGames = settings.readInt(kSectionConfig, kKeyBiosGames, kBiosGamesDefault) != 0;
    config.bios1Path = settings.readString(kSectionConfig, kKeySmsBios, "", kPathCapacity);
    config.bios2Path = settings.readString(kSectionConfig, kKeyGgBios, "", kPathCapacity);
    config.splashPath = settings.readString(kSectionConfig, kKeySplashFile, "", kPathCapacity);
    return config;
}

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

RememberedListWrite::RememberedListWrite(std::size_t count) {
    keys_.emplace_back(std::string(kKeyCount), std::to_string(count));
}

void RememberedListWrite::add(std::size_t position, std::string path) {
    keys_.emplace_back(std::to_string(position), std::move(path));
}

void RememberedListWrite::write(const SettingsFile& settings) const {
    settings.writeStrings(kSectionRomList, keys_);
}

}  // namespace core
