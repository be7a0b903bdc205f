// BuildCompilation: writes a whole compilation and reports its messages as they arise.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "core/build_profile.h"
#include "core/rom_entry.h"
#include "core/settings_file.h"
#include "core/write_fault.h"

namespace core {

enum class MessageIcon { None, Warning, Error };

struct BuildMessage {
    std::string text;
    std::string caption;  // empty: shown under the application's name
    MessageIcon icon = MessageIcon::None;
};

// Called once for each message, at the moment it arises; the build goes on when it returns.
using MessageSink = std::function<void(const BuildMessage&)>;

// What a caller may change about how a build writes its output.
struct BuildOptions {
    WriteFault write;  // stands in for chosen raw writes of the output file
};

// Returns true when the compilation was written and "Done!" reported. The three paths are
// emptied where their files did not open; on false they are handed back as they were and
// section romlist is left alone. The compilation is written to a temporary file beside the
// output and renamed over it once complete, so a failed build leaves an existing file as it was;
// with rememberList the romlist keys are stored after that, in one rewrite of the settings file.
// An output that is one of the build's own files is refused before anything is written.
bool BuildCompilation(const BuildProfile& profile, const std::string& outputPath,
                      std::string& splashPath, std::string& bios1Path, std::string& bios2Path,
                      std::span<const RomEntry* const> entries, bool rememberList, bool biosGames,
                      const SettingsFile& settings, const MessageSink& report,
                      const BuildOptions& options = {});

}  // namespace core
