// The build command: from parsed options to one compilation, or one per game.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "core/build_profile.h"
#include "core/rom_entry.h"

namespace cli {

// A compilation above this size cannot be addressed by a GBA cartridge.
inline constexpr std::int64_t kCartridgeLimit = std::int64_t{32} << 20;

// Builds what the options ask for and returns the exit status. The build's messages go to err,
// one line each; a summary line for each compilation goes to out.
int RunBuild(const core::BuildProfile& profile, const Options& options, std::ostream& out,
             std::ostream& err);

// The per-game options laid over an entry's defaults.
void ApplyGameOptions(core::RomEntry& entry, const GameOptions& options);

// The file name of a game's own compilation: its last extension replaced by ".gba".
std::string EachOutputName(std::string_view fileName);

}  // namespace cli
