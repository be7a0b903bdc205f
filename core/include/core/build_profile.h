// The build profiles: the five constants in which the deliverables differ, and the table of the
// deliverables with what their programs are called. A deliverable is one row of kDeliverables and
// one entry of the build's profile list (PELLICOR_PROFILES in the top CMakeLists.txt).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace core {

struct BuildProfile {
    std::string_view windowTitle;
    std::string_view emulatorFile;  // bare name, opened in the current directory at build time
    std::array<std::uint8_t, 4> entryMagic;  // in file order
    std::string_view bios1Caption;
    std::string_view bios2Caption;
};

// One deliverable: its profile and the names of its two programs. windowProgram is also the
// entry of the build's profile list that builds it.
struct Deliverable {
    BuildProfile profile;
    std::string_view windowProgram;
    std::string_view commandProgram;
};

inline constexpr Deliverable kDeliverables[] = {
    {{"Pellicor", "pellicor.gba", {0x4E, 0x47, 0x50, 0x1A}, "BnW BIOS", "Color    BIOS"},
     "pellicor",
     "pellicor-build"},
    {{"Quenmark", "quenmark.gba", {0x53, 0x4D, 0x53, 0x1A}, "SMS BIOS", "GameGear BIOS"},
     "quenmark",
     "quenmark-build"},
#ifdef PELLICOR_TRIAL_PROFILE
    // A made-up deliverable that only the trial configuration builds (CMake option
    // PELLICOR_TRIAL_PROFILE): it shows that a profile is this one row and one list entry.
    {{"Trialmark", "trialmark.gba", {0x54, 0x52, 0x4C, 0x1A}, "TRL BIOS", "Extra BIOS"},
     "trialmark",
     "trialmark-build"},
#endif
};

inline constexpr const BuildProfile& kPellicorProfile = kDeliverables[0].profile;
inline constexpr const BuildProfile& kQuenmarkProfile = kDeliverables[1].profile;

// The deliverable whose window program or command-line program is called name; null when none is.
constexpr const Deliverable* FindDeliverable(std::string_view name) {
    for (const Deliverable& deliverable : kDeliverables) {
        if (deliverable.windowProgram == name || deliverable.commandProgram == name) {
            return &deliverable;
        }
    }
    return nullptr;
}

// The row of the window program the build names (an entry of its profile list); a name with no
// row stops the compilation there.
consteval const Deliverable& DeliverableOf(std::string_view windowProgram) {
    for (const Deliverable& deliverable : kDeliverables) {
        if (deliverable.windowProgram == windowProgram) {
            return deliverable;
        }
    }
    throw "the build's profile list names a program that core::kDeliverables lacks";
}

}  // namespace core
