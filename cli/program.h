// The command-line program shared by pellicor-build and quenmark-build.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "core/build_profile.h"

namespace cli {

// Runs one command line (the arguments after the program's name) and returns the exit status.
int RunProgram(const core::BuildProfile& profile, std::string_view programName,
               std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The whole program: its arguments after its own name (UTF-8), standard output and error.
int Main(const core::BuildProfile& profile, std::string_view programName,
         std::span<const std::string> arguments);

}  // namespace cli
