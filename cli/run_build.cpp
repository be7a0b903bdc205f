// The build command: gathers the inputs as the window would, checks that every file named is
// there, then calls BuildCompilation for a strict build and sums up what it wrote.
#include "cli/run_build.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "base/path.h"
#include "cli/exit_status.h"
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

// A splash or BIOS path, and whether the settings file named it rather than the command line.
struct ChosenFile {
    std::string path;
    bool fromSettings = false;
};

struct Inputs {
    ChosenFile splash;
    ChosenFile bios1;
    ChosenFile bios2;
    bool biosGames = false;
    std::string settingsPath;  // absolute; empty when no settings file was named
    std::vector<Game> games;
    std::size_t rememberedCount = 0;  // paths the settings file remembered, opened or not
    std::map<std::string, std::string> shownNames;  // a path the core is given -> as typed

    std::string Shown(const std::string& path) const {
        const auto found = shownNames.find(path);
        return Quoted(found == shownNames.end() ? path : found->second);
    }
};

struct PlannedBuild {
    std::string output;
    std::vector<const core::RomEntry*> entries;
};

// Paths from the command line are made absolute, as the window's choosers make them, so that
// a bare name still has a folder: a BIOS path without one would be left out without a word.
std::string CommandLinePath(const std::string& typed, Inputs& inputs) {
    if (typed.empty()) {
        return typed;
    }
    const auto absolute = core::fs::AbsolutePath(typed);
    const std::string path =
        absolute ? *absolute : base::FileNameStart(typed) == 0 ? "./" + typed : typed;
    inputs.shownNames.emplace(path, typed);
    return path;
}

std::optional<core::RomEntry> MeasureEntry(const std::string& path, std::error_code& reason) {
    const auto split = base::SplitPath(path);
    if (!split) {
        reason = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    return core::MeasureRomEntry(std::make_shared<const std::string>(split->directory),
                                 split->fileName, reason);
}

// Reads the settings file as the window does at start; false when it cannot be read at all.
bool ReadSettings(const std::string& typedPath, Inputs& inputs, Reporter& reporter) {
    inputs.settingsPath = CommandLinePath(typedPath, inputs);
    std::error_code reason;
    if (!core::fs::OpenForReading(inputs.settingsPath, reason)) {
        reporter.error("can't open " + Quoted(typedPath) + Because(reason));
        return false;
    }
    const core::SettingsFile settings(inputs.settingsPath);
    const auto readPath = [&](std::string_view key) {
        return ChosenFile{settings.readString(core::kSectionConfig, key, "", core::kPathCapacity),
                          true};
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
    for (const std::string& path : core::ReadRememberedList(settings)) {
        if (!base::SplitPath(path)) {
            continue;  // the window skips a remembered name without a folder
        }
        ++inputs.rememberedCount;
        if (auto entry = MeasureEntry(path, reason)) {
            inputs.games.push_back({std::move(*entry), path});
        } else {
            reporter.warning("can't open " + Quoted(path) + Because(reason) +
                             " (a game the settings remember, left out)");
        }
    }
    return true;
}

// A splash or BIOS image: one of the command line must be usable, or nothing is built; one of
// the settings file is left out with a warning where the window would leave it out.
bool CheckChosenFile(ChosenFile& chosen, bool splash, const Inputs& inputs, Reporter& reporter) {
    if (chosen.path.empty()) {
        return true;
    }
    std::error_code reason;
    std::int64_t length = -1;
    if (const core::fs::UniqueFile file = core::fs::OpenForReading(chosen.path, reason)) {
        length = core::fs::LengthOf(file.get());
    }
    std::string problem;
    if (length < 0) {
        problem = "can't open " + inputs.Shown(chosen.path) + Because(reason);
    } else if (splash && core::PaddedLength(length) != core::kSplashSize) {
        problem = inputs.Shown(chosen.path) + " is " + std::to_string(length) +
                  " bytes long, not a splash screen of " + std::to_string(core::kSplashSize);
    } else if (!splash && !core::FitsEntry(length)) {
        problem = "can't open " + inputs.Shown(chosen.path) +
                  Because(std::make_error_code(std::errc::file_too_large));
    } else {
        return true;
    }
    if (!chosen.fromSettings) {
        reporter.error(problem);
        return false;
    }
    reporter.warning(problem + (splash ? " (the splash of the settings, left out)"
                                       : " (a BIOS image of the settings, left out)"));
    chosen.path.clear();
    return true;
}

// Every game of the command line must open before anything is built.
bool AddCommandLineGames(const Options& options, Inputs& inputs, Reporter& reporter) {
    bool allOpened = true;
    for (const GameArgument& game : options.games) {
        std::error_code reason;
        auto entry = MeasureEntry(CommandLinePath(game.path, inputs), reason);
        if (!entry) {
            reporter.error("can't open " + Quoted(game.path) + Because(reason));
            allOpened = false;
            continue;
        }
        ApplyGameOptions(*entry, game.options);
        inputs.games.push_back({std::move(*entry), game.path});
    }
    return allOpened;
}

// One build per game, refused as a whole when the folder is not there, two games would share an
// output, or an output would replace a file that one of the builds reads.
std::optional<std::vector<PlannedBuild>> PlanEachBuilds(const std::string& emulator,
                                                        const std::string& directory,
                                                        const Inputs& inputs, Reporter& reporter) {
    const core::fs::Kind kind = core::fs::KindOf(directory);
    if (kind != core::fs::Kind::Folder) {
        reporter.error("can't write into " + Quoted(directory) +
                       Because(std::make_error_code(kind == core::fs::Kind::Missing
                                                        ? std::errc::no_such_file_or_directory
                                                        : std::errc::not_a_directory)));
        return std::nullopt;
    }
    std::vector<PlannedBuild> builds;
    std::vector<std::pair<std::string, std::string>> buildFiles = {
        {emulator, emulator},
        {inputs.splash.path, inputs.splash.path},
        {inputs.bios1.path, inputs.bios1.path},
        {inputs.bios2.path, inputs.bios2.path},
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
            reporter.error(Quoted(inputs.games[first->second].shownPath) + " and " +
                           Quoted(game.shownPath) + " would both be written to " + Quoted(output));
            clash = true;
        }
        for (const auto& [path, shown] : buildFiles) {
            if (core::fs::NamesSameFile(output, path)) {
                reporter.error(Quoted(output) + " would replace " + Quoted(shown) +
                               ", a file of this build");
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

// A message of the core's, in the command line's words.
void Tell(const core::BuildMessage& message, const Inputs& inputs, const std::string& output,
          Reporter& reporter) {
    const std::string file = inputs.Shown(message.path);
    std::string text;
    switch (message.kind) {
        case core::MessageKind::Done:
            return;  // the summary line says it
        case core::MessageKind::EmulatorMissing:
        case core::MessageKind::SplashMissing:
        case core::MessageKind::BiosMissing:
        case core::MessageKind::GameMissing:
            text = "can't open " + file + Because(message.reason);
            break;
        case core::MessageKind::OutputInUse:
            text = "won't write " + Quoted(output) + ": that file is in use by this build";
            break;
        case core::MessageKind::CannotWrite:
            text = "can't write " + Quoted(output) + Because(message.reason);
            break;
        case core::MessageKind::SplashWrongSize:
            text = file + " is " + std::to_string(message.actualLength) +
                   " bytes long, not a splash screen of " + std::to_string(core::kSplashSize);
            break;
        case core::MessageKind::FileChanged:
            text = file + " changed during the build; " + Quoted(output) + " was not written";
            break;
    }
    if (message.icon == core::MessageIcon::Warning) {
        reporter.warning(text);
    } else {
        reporter.error(text);
    }
}

// The summary of one compilation, from what the build says it wrote.
void Summarize(const std::string& output, const core::BuildResult& result, std::ostream& out,
               Reporter& reporter) {
    if (result.bytes > kCartridgeLimit) {
        reporter.warning(Quoted(output) +
                         " is larger than 32 MiB, the most a GBA cartridge can address");
    }
    out << output << ": " << result.entries << (result.entries == 1 ? " entry, " : " entries, ")
        << result.bytes / 1024 << " KiB\n";
}

// The same game given more than once: the same checksum over the same number of bytes.
void WarnOfDuplicates(const Inputs& inputs, const std::vector<core::WrittenGame>& written,
                      Reporter& reporter) {
    std::map<std::pair<std::uint32_t, std::int64_t>, std::size_t> firstOf;
    for (const core::WrittenGame& game : written) {
        const auto [first, isNew] =
            firstOf.emplace(std::pair(game.checksum, game.imageLength), game.listIndex);
        if (!isNew) {
            char checksum[16];
            std::snprintf(checksum, sizeof checksum, "%08x", game.checksum);
            const std::string& earlier = inputs.games[first->second].shownPath;
            const std::string& later = inputs.games[game.listIndex].shownPath;
            const std::string which =
                earlier == later ? Quoted(later) + " is given twice"
                                 : Quoted(earlier) + " and " + Quoted(later) + " are the same game";
            reporter.warning(which + " (checksum " + checksum + ", " +
                             std::to_string(game.imageLength) + " bytes); both are built in");
        }
    }
}

}  // namespace

void ApplyGameOptions(core::RomEntry& entry, const GameOptions& options) {
    if (options.title) {
        entry.title = *options.title;
    }
    if (options.flags) {
        entry.flags = *options.flags;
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
             Reporter& reporter) {
    Inputs inputs;
    if (options.settings && !ReadSettings(*options.settings, inputs, reporter)) {
        return kExitFailure;
    }
    for (auto [chosen, typed] :
         {std::pair(&inputs.splash, &options.splash), std::pair(&inputs.bios1, &options.bios1),
          std::pair(&inputs.bios2, &options.bios2)}) {
        if (*typed) {
            *chosen = {CommandLinePath(**typed, inputs), false};
        }
    }
    inputs.biosGames = inputs.biosGames || options.biosGames;

    // Every problem with the files named is told before anything is built.
    bool usable = CheckChosenFile(inputs.splash, true, inputs, reporter);
    usable = CheckChosenFile(inputs.bios1, false, inputs, reporter) && usable;
    usable = CheckChosenFile(inputs.bios2, false, inputs, reporter) && usable;
    usable = AddCommandLineGames(options, inputs, reporter) && usable;
    const std::string emulator =
        options.emulator ? *options.emulator : std::string(profile.emulatorFile);
    std::error_code reason;
    if (!core::fs::OpenForReading(emulator, reason)) {
        reporter.error("can't open " + Quoted(emulator) + Because(reason));
        usable = false;
    }
    if (!usable) {
        return kExitFailure;
    }
    // A manifest may name no game: it builds what a compilation of none holds.
    if (options.games.empty() && inputs.rememberedCount == 0 && !options.manifest) {
        reporter.error(options.settings
                           ? "no GAME given, and " + Quoted(*options.settings) + " remembers none"
                           : std::string("no GAME given"));
        return kExitUsage;
    }
    if (inputs.games.empty() && !options.manifest) {
        reporter.error("none of the games the settings remember can be opened");
        return kExitFailure;
    }

    std::vector<PlannedBuild> builds;
    if (options.eachDirectory) {
        auto planned = PlanEachBuilds(emulator, *options.eachDirectory, inputs, reporter);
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
    core::BuildOptions buildOptions;
    buildOptions.emulatorPath = emulator;
    buildOptions.strict = true;
    buildOptions.checksumWhileWriting = true;
    std::vector<core::WrittenGame> written;
    std::size_t failed = 0;
    for (std::size_t b = 0; b < builds.size(); ++b) {
        const PlannedBuild& build = builds[b];
        const core::MessageSink sink = [&](const core::BuildMessage& message) {
            Tell(message, inputs, build.output, reporter);
        };
        const core::BuildResult result = core::BuildCompilation(
            profile, build.output, inputs.splash.path, inputs.bios1.path, inputs.bios2.path,
            build.entries, false, inputs.biosGames, settings, sink, buildOptions);
        if (!result) {
            ++failed;  // --each goes on with the other games
            continue;
        }
        Summarize(build.output, result, out, reporter);
        for (core::WrittenGame game : result.games) {
            // Each build of --each holds one game: its place in the whole list is the build's.
            game.listIndex = options.eachDirectory ? b : game.listIndex;
            written.push_back(game);
        }
    }
    WarnOfDuplicates(inputs, written, reporter);
    if (failed > 0 && builds.size() > 1) {
        reporter.error(std::to_string(failed) + " of " + std::to_string(builds.size()) +
                       " compilations were not written");
    }
    return failed == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace cli
