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
#include "cli/split_plan.h"
#include "cli/verify_output.h"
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
    std::vector<std::size_t> listIndexes;  // of each entry in the whole list
};

// The files a build reads, each with the name to tell it by: no output may replace one.
using BuildFiles = std::vector<std::pair<std::string, std::string>>;

BuildFiles FilesOfBuild(const std::string& emulator, const Inputs& inputs) {
    BuildFiles files = {
        {emulator, emulator},
        {inputs.splash.path, inputs.splash.path},
        {inputs.bios1.path, inputs.bios1.path},
        {inputs.bios2.path, inputs.bios2.path},
        {inputs.settingsPath, inputs.settingsPath},
    };
    for (const Game& game : inputs.games) {
        files.emplace_back(core::EntryPath(game.entry), game.shownPath);
    }
    return files;
}

// Whether output would replace one of the build's files; each such file is told.
bool ReplacesBuildFile(const std::string& output, const BuildFiles& files, Reporter& reporter) {
    bool clash = false;
    for (const auto& [path, shown] : files) {
        if (core::fs::NamesSameFile(output, path)) {
            reporter.error(Quoted(output) + " would replace " + Quoted(shown) +
                           ", a file of this build");
            clash = true;
        }
    }
    return clash;
}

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
    const BuildFiles buildFiles = FilesOfBuild(emulator, inputs);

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
        clash = ReplacesBuildFile(output, buildFiles, reporter) || clash;
        builds.push_back({output, {&game.entry}, {i}});
    }
    if (clash) {
        return std::nullopt;
    }
    return builds;
}

// The bytes every part of a split holds: the emulator image, the splash, the BIOS entries and,
// with them, the empty slot, as the builder writes them.
std::int64_t FixedBytes(std::int64_t emulatorLength, const Inputs& inputs) {
    std::int64_t bytes = core::PaddedLength(emulatorLength);
    if (!inputs.splash.path.empty()) {
        bytes += core::kSplashSize;
    }
    for (const std::string* bios : {&inputs.bios1.path, &inputs.bios2.path}) {
        if (!bios->empty()) {
            const core::fs::UniqueFile file = core::fs::OpenForReading(*bios);
            bytes +=
                core::StoredSize(core::PaddedLength(file ? core::fs::LengthOf(file.get()) : 0));
        }
    }
    if (inputs.biosGames && (!inputs.bios1.path.empty() || !inputs.bios2.path.empty())) {
        bytes += core::StoredSize(core::kEmptySlotSize);
    }
    return bytes;
}

// The parts of --split, NAME-1 on, each with every fixed block and the games that follow in
// order; refused as a whole when one game does not fit a part alone or a part's name is a file
// of the build.
std::optional<std::vector<PlannedBuild>> PlanSplitBuilds(const std::string& emulator,
                                                         const std::string& output,
                                                         std::int64_t limit, const Inputs& inputs,
                                                         Reporter& reporter) {
    const core::fs::UniqueFile emulatorFile = core::fs::OpenForReading(emulator);
    const std::int64_t fixed =
        FixedBytes(emulatorFile ? core::fs::LengthOf(emulatorFile.get()) : 0, inputs);
    std::vector<std::int64_t> gameBytes;
    for (const Game& game : inputs.games) {
        gameBytes.push_back(game.entry.storedSize);
    }
    const SplitPlan plan = PlanSplit(fixed, gameBytes, limit);
    if (plan.tooLarge) {
        const Game& game = inputs.games[*plan.tooLarge];
        reporter.error(Quoted(game.shownPath) + " does not fit a compilation of " +
                       std::to_string(limit >> 20) + " MiB: its entry is " +
                       std::to_string(game.entry.storedSize) + " bytes and every part holds " +
                       std::to_string(fixed) +
                       " bytes of emulator image, splash and BIOS images; nothing was written");
        return std::nullopt;
    }
    const BuildFiles buildFiles = FilesOfBuild(emulator, inputs);
    std::vector<PlannedBuild> builds;
    bool clash = false;
    for (std::size_t p = 0; p < plan.parts.size(); ++p) {
        PlannedBuild build{SplitOutputName(output, p + 1), {}, plan.parts[p]};
        for (const std::size_t index : build.listIndexes) {
            build.entries.push_back(&inputs.games[index].entry);
        }
        clash = ReplacesBuildFile(build.output, buildFiles, reporter) || clash;
        builds.push_back(std::move(build));
    }
    if (clash) {
        return std::nullopt;
    }
    return builds;
}

// Parts of an earlier, longer split under the same name, which this one does not replace.
void WarnOfStaleParts(const std::string& output, std::size_t parts, Reporter& reporter) {
    for (std::size_t number = parts + 1;; ++number) {
        const std::string stale = SplitOutputName(output, number);
        if (core::fs::KindOf(stale) == core::fs::Kind::Missing) {
            break;
        }
        reporter.warning(Quoted(stale) + " is left from an earlier build: it is not part of this " +
                         "one, and was not changed");
    }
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

// The summary of one compilation, from what the build says it wrote; the parts of a split name
// their games too, one a line.
void Summarize(const PlannedBuild& build, const core::BuildResult& result,
               std::optional<std::uint32_t> verifiedCrc, bool split, const Inputs& inputs,
               std::ostream& out, Reporter& reporter) {
    if (result.bytes > kCartridgeLimit) {
        reporter.warning(Quoted(build.output) +
                         " is larger than 32 MiB, the most a GBA cartridge can address");
    }
    out << build.output << ": " << result.entries
        << (result.entries == 1 ? " entry, " : " entries, ") << result.bytes / 1024 << " KiB";
    if (verifiedCrc) {
        out << ", verified (CRC-32 " << CrcText(*verifiedCrc) << ")";
    }
    out << '\n';
    if (split) {
        for (const std::size_t index : build.listIndexes) {
            out << "  " << inputs.games[index].shownPath << '\n';
        }
    }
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
             Reporter& reporter, const core::WriteFault& fault) {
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
    } else if (options.splitSize) {
        auto planned =
            PlanSplitBuilds(emulator, *options.output, *options.splitSize, inputs, reporter);
        if (!planned) {
            return kExitFailure;
        }
        builds = std::move(*planned);
    } else {
        PlannedBuild build{*options.output, {}, {}};
        for (std::size_t i = 0; i < inputs.games.size(); ++i) {
            build.entries.push_back(&inputs.games[i].entry);
            build.listIndexes.push_back(i);
        }
        builds.push_back(std::move(build));
    }

    // The settings file is named only so that no output replaces it; nothing is written to it.
    const core::SettingsFile settings(inputs.settingsPath);
    core::BuildOptions buildOptions;
    buildOptions.emulatorPath = emulator;
    buildOptions.strict = true;
    buildOptions.checksumWhileWriting = true;
    buildOptions.record = options.verify;
    buildOptions.write = fault;
    const bool split = options.splitSize.has_value();
    // The parts of a split are put in place together: each is complete before the first is
    // renamed, so a part that fails leaves every file of those names as it was.
    std::vector<std::optional<core::fs::ReplacementFile>> held(split ? builds.size() : 0);
    std::vector<core::BuildResult> results(builds.size());
    std::vector<core::WrittenGame> written;
    std::size_t failed = 0;
    std::size_t bad = 0;  // in place, but not what was written
    const auto finish = [&](std::size_t b) {
        std::optional<std::uint32_t> crc;
        if (options.verify) {
            crc = VerifyWritten(builds[b].output, results[b].record, reporter);
            bad += crc ? 0 : 1;
        }
        Summarize(builds[b], results[b], crc, split, inputs, out, reporter);
        for (core::WrittenGame game : results[b].games) {
            game.listIndex = builds[b].listIndexes[game.listIndex];
            written.push_back(game);
        }
    };
    for (std::size_t b = 0; b < builds.size(); ++b) {
        const PlannedBuild& build = builds[b];
        const core::MessageSink sink = [&](const core::BuildMessage& message) {
            Tell(message, inputs, build.output, reporter);
        };
        buildOptions.holdOutput = split ? &held[b] : nullptr;
        results[b] = core::BuildCompilation(profile, build.output, inputs.splash.path,
                                            inputs.bios1.path, inputs.bios2.path, build.entries,
                                            false, inputs.biosGames, settings, sink, buildOptions);
        if (!results[b]) {
            ++failed;  // --each goes on with the other games; a split stops
            if (split) {
                break;
            }
            continue;
        }
        if (!split) {
            finish(b);
        }
    }
    if (split && failed > 0) {
        if (builds.size() > 1) {
            reporter.error("none of the " + std::to_string(builds.size()) +
                           " parts was written; files of their names are as they were");
        }
        return kExitFailure;
    }
    if (split) {
        for (std::size_t b = 0; b < builds.size(); ++b) {
            std::error_code reason;
            if (!held[b]->Commit(reason)) {
                reporter.error("can't write " + Quoted(builds[b].output) + Because(reason));
                if (b > 0) {
                    reporter.error("parts 1 to " + std::to_string(b) +
                                   " are in place already, and the parts from " +
                                   Quoted(builds[b].output) +
                                   " on are not: those keep what they held; build again");
                }
                failed = builds.size() - b;
                held.clear();  // the temporary files of the parts not in place go
                break;
            }
            finish(b);
        }
        WarnOfStaleParts(*options.output, builds.size(), reporter);
    }
    WarnOfDuplicates(inputs, written, reporter);
    if (failed > 0 && builds.size() > 1) {
        reporter.error(std::to_string(failed) + " of " + std::to_string(builds.size()) +
                       " compilations were not written");
    }
    return failed == 0 && bad == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace cli
