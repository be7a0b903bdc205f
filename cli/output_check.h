// Whether a build may replace the file that is at an output's name: a file that is no
// compilation of this program is kept unless --force says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/build_profile.h"
#include "messages.h"

namespace cli {

// True when output names nothing, an empty file, something other than a regular file (what the
// build makes of that, it says itself), or a compilation of profile's program as --list reads it
// (emulatorLength: the padded length of this build's emulator image, where the entries of a
// compilation made with it start); ownName (the names of --each and --split): also a link, which
// is replaced as a name while the file it points to is left alone. Otherwise tells which file was
// kept and why, and returns false: a forgotten -o value, as in "-o victim.ngp two.ngp", must not
// replace a game.
bool MayReplaceOutput(const core::BuildProfile& profile, const std::string& output, bool ownName,
                      std::optional<std::int64_t> emulatorLength, Reporter& reporter);

}  // namespace cli
