// The command-line program shared by pellicor-build and quenmark-build.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/build_profile.h"
#include "core/fs/file_system.h"

namespace cli {

// Runs one command line (the arguments after the program's name) and returns the exit status.
// A GAME whose argument is not literal (literal[i] false) and holds '*' or '?' stands for the
// files it matches; every argument is literal where literal is shorter.
int RunProgram(const core::BuildProfile& profile, std::string_view programName,
               std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
               const std::vector<bool>& literal = {});

// The whole program: its arguments after its own name (UTF-8), standard output and error.
int Main(const core::BuildProfile& profile, std::string_view programName,
         std::span<const core::fs::ProgramArgument> arguments);

}  // namespace cli
