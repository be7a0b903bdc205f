// What a build from the command line reads, gathered as the window would gather it: the
// settings file's choices, the command line's over them, and every game opened and measured.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/rom_entry.h"
#include "messages.h"
#include "options.h"

namespace cli {

// One game of the list, with the name it is spoken of by in messages.
struct Game {
    core::RomEntry entry;
    std::string shownPath;
};

// A splash or BIOS path, and whether the settings file named it rather than the command line;
// its file, held open once it was found usable.
struct ChosenFile {
    std::string path;
    bool fromSettings = false;
    std::shared_ptr<const core::fs::InputFile> file{};
};

struct Inputs {
    ChosenFile splash;
    ChosenFile bios1;
    ChosenFile bios2;
    bool biosGames = false;
    std::string settingsPath;  // absolute; empty when no settings file was named
    std::string manifestPath;  // the manifest built from, as given; empty for none
    std::shared_ptr<const core::fs::InputFile> emulator;  // held open once it opened
    std::vector<Game> games;
    std::size_t rememberedCount = 0;  // paths the settings file remembered, used or not
    // A path the core is given -> as typed, for the files other than games, whose own names are
    // in games.
    std::map<std::string, std::string> shownNames;

    // A path as it was typed, quoted.
    std::string shown(const std::string& path) const;
};

// Reads the settings file when one is named, lays the command line's splash and BIOS paths over
// its own, and opens every file named and the emulator image. Every problem is told before it
// returns; false when nothing can be built.
bool GatherInputs(const Options& options, const std::string& emulator, Inputs& inputs,
                  Reporter& reporter);

}  // namespace cli
