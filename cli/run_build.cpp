// The build command: gathers the inputs as the window would, then calls BuildCompilation.
#include "cli/run_build.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "base/path.h"
#include "cli/exit_status.h"
#include "cli/listing.h"
#include "core/builder.h"
#include "core/fs/file_system.h"
#include "core/settings_file.h"
#include "core/settings_memory.h"

namespace cli {
namespace {

// One game of the list, with the name it is spoken of by in messages.
struct Game {
    core::RomEntry entry;
    std::string shownPath;
};

struct Inputs {
    std::string splash;
    std::string bios1;
    std::string bios2;
    bool biosGames = false;
    std::string settingsPath;  // absolute; empty when no settings file was named
    std::vector<Game> games;
    std::size_t rememberedCount = 0;  // paths the settings file remembered, opened or not
};

struct PlannedBuild {
    std::string output;
    std::vector<const core::RomEntry*> entries;
};

// A message of the build, or of this program, as one line of standard error.
void Report(std::ostream& err, std::string_view prefix, std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    err << prefix << text << '\n';
}

// Paths from the command line are made absolute, as the window's choosers make them, so that
// a bare name still has a folder: a BIOS path without one would be left out without a word.
std::string CommandLinePath(const std::string& typed) {
    if (typed.empty()) {
        return typed;
    }
    const auto absolute = core::fs::AbsolutePath(typed);
    if (!absolute) {
        return base::FileNameStart(typed) == 0 ? "./" + typed : typed;
    }
    return *absolute;
}

bool IsReadableFile(const std::string& path) {
    return core::fs::OpenForReading(path) != nullptr;
}

std::optional<core::RomEntry> MakeEntry(const std::string& path,
                                        const core::SettingsMemory& memory) {
    const auto split = base::SplitPath(path);
    if (!split) {
        return std::nullopt;
    }
    return core::MakeRomEntry(std::make_shared<const std::string>(split->directory),
                              split->fileName, memory);
}

// Reads the settings file as the window does at start; false when it cannot be read at all.
bool ReadSettings(const std::string& typedPath, Inputs& inputs, std::ostream& err) {
    inputs.settingsPath = CommandLinePath(typedPath);
    if (!IsReadableFile(inputs.settingsPath)) {
        Report(err, "error: ", "Can't open " + typedPath);
        return false;
    }
    const core::SettingsFile settings(inputs.settingsPath);
    const auto readPath = [&](std::string_view key) {
        return settings.readString(core::kSectionConfig, key, "", core::kPathCapacity);
    };
    inputs.splash = readPath(core::kKeySplashFile);
    inputs.bios1 = readPath(core::kKeySmsBios);
    inputs.bios2 = readPath(core::kKeyGgBios);
    inputs.biosGames =
        settings.readInt(core::kSectionConfig, core::kKeyBiosGames, core::kBiosGamesDefault) != 0;
    if (settings.readInt(core::kSectionConfig, core::kKeySaveList, core::kSaveListDefault) == 0) {
        return true;
    }
    // Entries start with their defaults, as at the window's start: nothing is remembered yet.
    const core::SettingsMemory memory;
    for (const std::string& path : core::ReadRememberedList(settings)) {
        if (!base::SplitPath(path)) {
            continue;  // the window skips a remembered name without a folder
        }
        ++inputs.rememberedCount;
        if (auto entry = MakeEntry(path, memory)) {
            inputs.games.push_back({std::move(*entry), path});
        } else {
            Report(err, "warning: ", "Can't open " + path + " (a remembered game, left out)");
        }
    }
    return true;
}

// Every game of the command line must open before anything is built.
bool AddCommandLineGames(const Options& options, Inputs& inputs, std::ostream& err) {
    const core::SettingsMemory memory;
    bool allOpened = true;
    for (const GameArgument& game : options.games) {
        auto entry = MakeEntry(CommandLinePath(game.path), memory);
        if (!entry) {
            Report(err, "error: ", "Can't open " + game.path);
            allOpened = false;
            continue;
        }
        ApplyGameOptions(*entry, game.options);
        inputs.games.push_back({std::move(*entry), game.path});
    }
    return allOpened;
}

// One build per game, refused as a whole when two games would share an output, or an output
// would replace a file that one of the builds reads.
std::optional<std::vector<PlannedBuild>> PlanEachBuilds(const core::BuildProfile& profile,
                                                        const std::string& directory,
                                                        const Inputs& inputs, std::ostream& err) {
    std::vector<PlannedBuild> builds;
    std::vector<std::pair<std::string, std::string>> buildFiles = {
        {std::string(profile.emulatorFile), std::string(profile.emulatorFile)},
        {inputs.splash, inputs.splash},
        {inputs.bios1, inputs.bios1},
        {inputs.bios2, inputs.bios2},
        {inputs.settingsPath, inputs.settingsPath},
    };
    for (const Game& game : inputs.games) {
        buildFiles.emplace_back(core::EntryPath(game.entry), game.shownPath);
    }

    bool clash = false;
    const bool foldNames = core::fs::FolderIgnoresCase(directory);
    std::map<std::string, std::size_t> firstByName;
    for (std::size_t i = 0; i < inputs.games.size(); ++i) {
        const Game& game = inputs.games[i];
        // "out/" and "out" name one folder: no doubled separator in the output's name.
        const bool endsInSeparator = !directory.empty() && base::IsPathSeparator(directory.back());
        const std::string output =
            endsInSeparator ? directory + EachOutputName(game.entry.fileName)
                            : base::JoinPath(directory, EachOutputName(game.entry.fileName));
        const std::string key = core::fs::CanonicalName(output);
        const auto [first, isNew] =
            firstByName.emplace(foldNames ? core::fs::FoldCase(key) : key, i);
        if (!isNew) {
            Report(err, "error: ",
                   inputs.games[first->second].shownPath + " and " + game.shownPath +
                       " would both be written to " + output);
            clash = true;
        }
        for (const auto& [path, shown] : buildFiles) {
            if (core::fs::NamesSameFile(output, path)) {
                Report(err,
                       "error: ", output + " would replace " + shown + ", a file of this build");
                clash = true;
            }
        }
        builds.push_back({output, {&game.entry}});
    }
    if (clash) {
        return std::nullopt;
    }
    return builds;
}

std::int64_t FileSize(const std::string& path) {
    const core::fs::UniqueFile file = core::fs::OpenForReading(path);
    return file ? std::max<std::int64_t>(core::fs::LengthOf(file.get()), 0) : 0;
}

// The build's own summary stands in for "Done!": what was written, read back from the file.
void Summarize(const core::BuildProfile& profile, const std::string& output, std::ostream& out,
               std::ostream& err) {
    const std::int64_t size = FileSize(output);
    if (size > kCartridgeLimit) {
        Report(err, "warning: ",
               output + " is larger than 32 MiB, the most a GBA cartridge can address");
    }
    const Listing listing = ListCompilationFile(output, profile.entryMagic, std::nullopt);
    const std::size_t entries = CountEntries(listing);
    out << output << ": " << entries << (entries == 1 ? " entry, " : " entries, ") << size / 1024
        << " KiB\n";
}

}  // namespace

void ApplyGameOptions(core::RomEntry& entry, const GameOptions& options) {
    if (options.title) {
        entry.title = *options.title;
    }
    if (options.pal) {
        entry.flags |= core::FLAG_PAL;
    }
    if (options.machine) {
        entry.flags &= ~(core::FLAG_GAMEGEAR | core::FLAG_SMS2);
        switch (*options.machine) {
            case Machine::Sms:
                break;
            case Machine::Sms2:
                entry.flags |= core::FLAG_SMS2;
                break;
            case Machine::GameGear:
                entry.flags |= core::FLAG_GAMEGEAR;
                break;
        }
    }
    if (options.followMem) {
        entry.flags |= core::FLAG_FOLLOWMEM;
    }
    if (options.followValue) {
        entry.followValue = *options.followValue;
    }
}

std::string EachOutputName(std::string_view fileName) {
    // A leading dot starts a hidden file's name, not an extension.
    const std::size_t dot = fileName.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
    return std::string(stem) + ".gba";
}

int RunBuild(const core::BuildProfile& profile, const Options& options, std::ostream& out,
             std::ostream& err) {
    Inputs inputs;
    if (options.settings && !ReadSettings(*options.settings, inputs, err)) {
        return kExitFailure;
    }
    if (options.splash) {
        inputs.splash = CommandLinePath(*options.splash);
    }
    if (options.bios1) {
        inputs.bios1 = CommandLinePath(*options.bios1);
    }
    if (options.bios2) {
        inputs.bios2 = CommandLinePath(*options.bios2);
    }
    inputs.biosGames = inputs.biosGames || options.biosGames;
    if (!AddCommandLineGames(options, inputs, err)) {
        return kExitFailure;
    }
    if (options.games.empty() && inputs.rememberedCount == 0) {
        Report(err, "error: ",
               options.settings ? "no GAME given, and " + *options.settings + " remembers none"
                                : std::string("no GAME given"));
        return kExitUsage;
    }
    if (inputs.games.empty()) {
        Report(err, "error: ", "none of the remembered games can be opened");
        return kExitFailure;
    }

    std::vector<PlannedBuild> builds;
    if (options.eachDirectory) {
        auto planned = PlanEachBuilds(profile, *options.eachDirectory, inputs, err);
        if (!planned) {
            return kExitFailure;
        }
        builds = std::move(*planned);
    } else {
        PlannedBuild build{*options.output, {}};
        for (const Game& game : inputs.games) {
            build.entries.push_back(&game.entry);
        }
        builds.push_back(std::move(build));
    }

    // The settings file is named only so that no output replaces it; nothing is written to it.
    const core::SettingsFile settings(inputs.settingsPath);
    const core::MessageSink sink = [&](const core::BuildMessage& message) {
        if (message.icon == core::MessageIcon::Error) {
            Report(err, "error: ", message.text);
        } else if (message.icon == core::MessageIcon::Warning) {
            Report(err, "warning: ", message.text);
        } else if (message.text != "Done!") {
            Report(err, "", message.text);
        }
    };
    for (const PlannedBuild& build : builds) {
        // The paths are shared by every build, so a file that failed to open is warned of once.
        if (!core::BuildCompilation(profile, build.output, inputs.splash, inputs.bios1,
                                    inputs.bios2, build.entries, false, inputs.biosGames, settings,
                                    sink)) {
            return kExitFailure;
        }
        Summarize(profile, build.output, out, err);
    }
    return kExitSuccess;
}

}  // namespace cli
