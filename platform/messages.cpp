// Dropped-file queries and the system metrics the dialog asks for.
#include "platform/messages.h"

namespace platform {

std::size_t DragQueryFile(const DropFiles& drop, std::uint32_t index, std::string* path) {
    if (index == 0xFFFFFFFFu) {
        return drop.paths.size();
    }
    // Past the end the caller's string is cleared, so a path from an earlier query cannot pass for
    // this one; with one dropped file, index 1 gives 0 and an empty path.
    if (index >= drop.paths.size()) {
        if (path != nullptr) {
            path->clear();
        }
        return 0;
    }
    const std::string& found = drop.paths[index];
    if (path != nullptr) {
        *path = found;
    }
    return found.size();
}

int GetSystemMetrics(SystemMetric metric) {
    switch (metric) {
        case SM_CXICON:
        case SM_CYICON:
            return 32;
    }
    return 0;
}

}  // namespace platform
