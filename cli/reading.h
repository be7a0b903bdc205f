// Reading a compilation for --list and --extract: the emulator image it is read against, and
// what to tell the user when the file is not a compilation this program reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/build_profile.h"
#include "core/compilation_reader.h"
#include "messages.h"

namespace cli {

struct ReadingCommand {
    const core::BuildProfile& profile;
    std::string path;                     // the compilation, as typed
    std::optional<std::string> emulator;  // --emulator, as typed
    std::string_view option;              // "--list" or "--extract", to send the user on
};

// The program that reads the file at path when profile's does not: that of another profile whose
// compilation it is, or nothing.
const core::Deliverable* OtherProgramFor(const std::string& path,
                                         const core::BuildProfile& profile);

// Hands every block to the sink and returns what was read, or tells the reporter why the file
// cannot be read and returns nothing. The emulator image named with --emulator must be the one
// the compilation starts with. Without it the profile's file in the current folder is tried the
// same way; when the compilation does not start with it, its blocks are found by their headers
// alone and a warning says so.
std::optional<core::ReadResult> ReadForCommand(const ReadingCommand& command,
                                               const core::BlockSink& sink, Reporter& reporter);

}  // namespace cli
