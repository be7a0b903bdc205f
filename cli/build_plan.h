// Which compilations a build makes: one, one per game (--each) or the parts of --split, each
// with its games; refused as a whole when an output would replace a file the build reads, or
// without --force one that is no compilation of this program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "build_inputs.h"
#include "core/build_profile.h"
#include "messages.h"
#include "options.h"

namespace cli {

struct PlannedBuild {
    std::string output;
    std::vector<const core::RomEntry*> entries;
    std::vector<std::size_t> listIndexes;  // of each entry in the whole list
};

// The compilations the options ask for, every problem told; nothing when none may be built.
// Without --force an output that holds a file other than a compilation of profile's program is
// such a problem.
std::optional<std::vector<PlannedBuild>> PlanBuilds(const core::BuildProfile& profile,
                                                    const Options& options,
                                                    const std::string& emulator,
                                                    const Inputs& inputs, Reporter& reporter);

// Parts of an earlier, longer split under the same name, which this one does not replace.
void WarnOfStaleParts(const std::string& output, std::size_t parts, Reporter& reporter);

}  // namespace cli
