// Reading a manifest (the document --extract writes) into what a build from the command line
// takes: the emulator image, splash, BIOS slots, games with every option of their headers, and
// the empty slot.
#pragma once

#include "core/build_profile.h"
#include "messages.h"
#include "options.h"

namespace cli {

// Reads the manifest options.manifest names and sets options' emulator, splash, BIOS images,
// games and biosGames from it. Every file it names is taken relative to the manifest's folder,
// and must open and be of a size its block can have. Each problem is told with the place of the
// value in the document ("$.blocks[2].follow_value", or a line and column where the text is no
// JSON); returns kExitSuccess, kExitUsage for a document that is not a manifest this program
// builds, or kExitFailure when the manifest or a file it names cannot be read.
int ReadManifest(const core::BuildProfile& profile, Options& options, Reporter& reporter);

// --manifest: reads the manifest, then builds what it says as a command-line build would, to
// options.output; returns the exit status.
int RunManifestBuild(const core::BuildProfile& profile, const Options& options, std::ostream& out,
                     Reporter& reporter);

}  // namespace cli
