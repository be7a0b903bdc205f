// The files a build reads, and which of them its outputs are: no output may replace one. Each
// question is put for all of a build's outputs at once, so that thousands of outputs (--each)
// held against thousands of games cost about one look at each, not one at each pair.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "build_inputs.h"
#include "messages.h"

namespace cli {

// The files of a build, each with the name to tell it by: the emulator image, the manifest,
// splash, BIOS images and settings file (empty paths where there are none), then the games.
struct BuildFiles {
    std::vector<std::string> paths;
    std::vector<std::string> shown;
};

BuildFiles FilesOfBuild(const std::string& emulator, const Inputs& inputs);

// For each output, the build's files it would replace (core::fs::NamesSameFile), in their order.
std::vector<std::vector<std::size_t>> FilesReplaced(const std::vector<std::string>& outputs,
                                                    const BuildFiles& files);

// Tells each file of the build that output would replace, in order; true when there is one.
bool TellReplaced(const std::string& output, const std::vector<std::size_t>& replaced,
                  const BuildFiles& files, Reporter& reporter);

// For each output, whether a file is there that is one of the build's files, which the builder
// refuses to replace anyway: the games held open are told by what they were measured with
// (core::fs::NamesHeldFile), the rest by name.
std::vector<bool> OutputsThatAreBuildFiles(const std::vector<std::string>& outputs,
                                           const std::string& emulator, const Inputs& inputs);

}  // namespace cli
