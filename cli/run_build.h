// The build command: from parsed options to one compilation, or one per game.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "build_plan.h"
#include "core/build_profile.h"
#include "core/builder.h"
#include "core/rom_entry.h"
#include "core/write_fault.h"
#include "messages.h"
#include "options.h"

namespace cli {

// A compilation above this size cannot be addressed by a GBA cartridge.
inline constexpr std::int64_t kCartridgeLimit = std::int64_t{32} << 20;

// Builds what the options ask for and returns the exit status. Every file named must be in the
// compilation as it was when the build started; where one is not, the build says which and why
// and leaves the output as it was. The messages go to the reporter; a summary line for each
// compilation written goes to out. With --each every game is built, each failure told, and the
// status is a failure if any build failed. With --split every part is complete before the first
// is put in place. With --verify each output is read back and compared with what was written.
// fault stands in for the raw writes of the outputs, for tests.
//
// A check, where given, is asked of complete compilations before they are put in place (or read
// back with --verify): of each one alone, or of the parts of a split together, with what each
// build wrote and the CRC-32 of each file's bytes as they were copied into it. When it says no,
// those compilations are not put in place (their temporary files go) and the build fails; the
// check tells why.
using CompleteCheck = std::function<bool(std::span<const PlannedBuild> builds,
                                         std::span<const core::BuildResult> results)>;
int RunBuild(const core::BuildProfile& profile, const Options& options, std::ostream& out,
             Reporter& reporter, const core::WriteFault& fault = {},
             const CompleteCheck& check = {});

// The per-game options laid over an entry's defaults.
void ApplyGameOptions(core::RomEntry& entry, const GameOptions& options);

// The file name of a game's own compilation: its last extension replaced by ".gba".
std::string EachOutputName(std::string_view fileName);

}  // namespace cli
