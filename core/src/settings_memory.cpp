// The titles and options remembered per checksum for the rest of the run.
#include "core/settings_memory.h"

#include "core/rom_entry.h"

namespace core {

std::optional<RememberedSettings> SettingsMemory::Recall(std::uint32_t checksum) const {
    const auto found = records_.find(checksum);
    if (found == records_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SettingsMemory::Remember(const RomEntry& entry) {
    records_[entry.checksum] = RememberedSettings{entry.title, entry.flags, entry.followValue};
}

}  // namespace core
