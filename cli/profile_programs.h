// Which command-line program reads the compilations of each profile, so that a message can send
// the user to the other one.
#pragma once

#include <string_view>

#include "core/build_profile.h"

namespace cli {

struct ProfileProgram {
    const core::BuildProfile* profile;
    std::string_view program;
};

inline constexpr ProfileProgram kProfilePrograms[] = {
    {&core::kPellicorProfile, "pellicor-build"},
    {&core::kQuenmarkProfile, "quenmark-build"},
};

}  // namespace cli
