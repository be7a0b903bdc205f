// The titles and options a person gave each game during this run, keyed by checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace core {

struct RomEntry;

struct RememberedSettings {
    std::string title;
    std::uint32_t flags = 0;
    std::int32_t followValue = 0;
};

class SettingsMemory {
  public:
    std::optional<RememberedSettings> Recall(std::uint32_t checksum) const;
    void Remember(const RomEntry& entry);

  private:
    std::unordered_map<std::uint32_t, RememberedSettings> records_;
};

}  // namespace core
