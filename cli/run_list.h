// The commands that read a compilation: --list, as lines or as JSON, and --extract.
#pragma once

#include <ostream>

#include "core/build_profile.h"
#include "messages.h"
#include "options.h"

namespace cli {

// Prints the blocks of options.listFile to out, one line each, or with options.json its manifest
// (the document --extract writes); returns the exit status.
int RunList(const core::BuildProfile& profile, const Options& options, std::ostream& out,
            Reporter& reporter);

// Writes every block of options.listFile but the empty slot as a file of its own into
// options.extractFolder, made when it is not there, with the manifest that builds them again
// beside them as manifest.json; returns the exit status. No file is replaced without options.force.
int RunExtract(const core::BuildProfile& profile, const Options& options, std::ostream& out,
               Reporter& reporter);

}  // namespace cli
