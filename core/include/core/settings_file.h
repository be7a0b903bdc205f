// NGP.ini: single-key access to the settings file. Which keys there are, their defaults and
// when they are read and written: core/settings.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace core {

inline constexpr std::string_view kSettingsFileName = "NGP.ini";

// Every value that holds a path is read with this capacity (the platform's path limit + 1).
inline constexpr std::size_t kPathCapacity = 4096;

// Where the folder takes no new file, NGP.ini is rewritten in place, which needs the whole new
// content in memory: a file that would come out longer than this is left as it is there.
inline constexpr std::size_t kInPlaceRewriteLimit = std::size_t{4} << 20;

// An empty path stands for no settings file: every read gives its default, writes do nothing.
// The file is read and rewritten a buffer at a time: of its lines only the names and values
// looked for are held, up to their capacity, so the memory taken does not grow with the file.
class SettingsFile {
  public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // Optionally signed decimal, read from the first 63 bytes of the value; the default when
    // the file, section or key is missing.
    std::int32_t readInt(std::string_view section, std::string_view key,
                         std::int32_t defaultValue) const;
    // The value cut to capacity - 1 bytes; the default when the file, section or key is missing.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue, std::size_t capacity) const;
    // Stores one value; the file is either left as it was or wholly rewritten. Reports nothing.
    // A present key keeps its line up to its value; see PlanKeyEdits for the rules.
    void writeString(std::string_view section, std::string_view key, std::string_view value) const;
    // Stores several values of one section in one rewrite, as if written one by one in order.
    void writeStrings(std::string_view section,
                      std::span<const std::pair<std::string, std::string>> keyValues) const;

  private:
    std::string path_;
};

}  // namespace core
