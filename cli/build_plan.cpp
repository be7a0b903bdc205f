// Planning a build's compilations.
#include "build_plan.h"

#include <unordered_map>

#include "base/path.h"
#include "build_files.h"
#include "core/format.h"
#include "core/fs/file_system.h"
#include "output_check.h"
#include "run_build.h"
#include "split_plan.h"

namespace cli {
namespace {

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
    // "out/" and "out" name one folder: no doubled separator in the output's name.
    const bool endsInSeparator = !directory.empty() && base::IsPathSeparator(directory.back());
    std::vector<std::string> outputs;
    for (const Game& game : inputs.games) {
        outputs.push_back(endsInSeparator
                              ? directory + EachOutputName(game.entry.fileName)
                              : base::JoinPath(directory, EachOutputName(game.entry.fileName)));
    }
    const BuildFiles buildFiles = FilesOfBuild(emulator, inputs);
    const auto replaced = FilesReplaced(outputs, buildFiles);

    std::vector<PlannedBuild> builds;
    bool clash = false;
    const bool foldNames = core::fs::DirectoryIgnoresCase(directory);
    std::unordered_map<std::string, std::size_t> firstByName;
    for (std::size_t i = 0; i < inputs.games.size(); ++i) {
        const Game& game = inputs.games[i];
        const std::string& output = outputs[i];
        const std::string key = core::fs::CanonicalName(output);
        const auto [first, isNew] =
            firstByName.emplace(foldNames ? core::fs::FoldCase(key) : key, i);
        if (!isNew) {
            reporter.error(Quoted(inputs.games[first->second].shownPath) + " and " +
                           Quoted(game.shownPath) + " would both be written to " + Quoted(output));
            clash = true;
        }
        clash = TellReplaced(output, replaced[i], buildFiles, reporter) || clash;
        builds.push_back({output, {&game.entry}, {i}});
    }
    if (clash) {
        return std::nullopt;
    }
    return builds;
}

// Whether the builder writes the empty slot: asked for, behind a BIOS image.
bool HasEmptySlot(const Inputs& inputs) {
    return inputs.biosGames && (!inputs.bios1.path.empty() || !inputs.bios2.path.empty());
}

// The bytes every part of a split holds: the emulator image, the splash, the BIOS entries and,
// with them, the empty slot, as the builder writes them.
std::int64_t FixedBytes(const Inputs& inputs) {
    std::int64_t bytes = core::PaddedLength(inputs.emulator ? inputs.emulator->length() : 0);
    if (!inputs.splash.path.empty()) {
        bytes += core::kSplashSize;
    }
    for (const ChosenFile* bios : {&inputs.bios1, &inputs.bios2}) {
        if (!bios->path.empty()) {
            bytes += core::StoredSize(core::PaddedLength(bios->file ? bios->file->length() : 0));
        }
    }
    if (HasEmptySlot(inputs)) {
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
    const std::int64_t fixed = FixedBytes(inputs);
    std::vector<std::int64_t> gameBytes;
    for (const Game& game : inputs.games) {
        gameBytes.push_back(game.entry.storedSize);
    }
    const SplitPlan plan = PlanSplit(fixed, gameBytes, limit);
    if (plan.tooLarge) {
        const Game& game = inputs.games[*plan.tooLarge];
        reporter.error(
            Quoted(game.shownPath) + " does not fit a compilation of " +
            std::to_string(limit >> 20) + " MiB: its entry is " +
            std::to_string(game.entry.storedSize) + " bytes and every part holds " +
            std::to_string(fixed) + " bytes of emulator image, splash" +
            (HasEmptySlot(inputs) ? ", BIOS images and empty slot" : " and BIOS images") +
            "; nothing was written");
        return std::nullopt;
    }
    std::vector<std::string> outputs;
    for (std::size_t p = 0; p < plan.parts.size(); ++p) {
        outputs.push_back(SplitOutputName(output, p + 1));
    }
    const BuildFiles buildFiles = FilesOfBuild(emulator, inputs);
    const auto replaced = FilesReplaced(outputs, buildFiles);
    std::vector<PlannedBuild> builds;
    bool clash = false;
    for (std::size_t p = 0; p < plan.parts.size(); ++p) {
        PlannedBuild build{outputs[p], {}, plan.parts[p]};
        for (const std::size_t index : build.listIndexes) {
            build.entries.push_back(&inputs.games[index].entry);
        }
        clash = TellReplaced(build.output, replaced[p], buildFiles, reporter) || clash;
        builds.push_back(std::move(build));
    }
    if (clash) {
        return std::nullopt;
    }
    return builds;
}

std::optional<std::vector<PlannedBuild>> PlanOneBuild(const Options& options, const Inputs& inputs,
                                                      Reporter& reporter) {
    // The builder refuses to replace a file it reads; the manifest it does not read.
    const BuildFiles manifest{{inputs.manifestPath}, {inputs.manifestPath}};
    if (TellReplaced(*options.output, FilesReplaced({*options.output}, manifest).front(), manifest,
                     reporter)) {
        return std::nullopt;
    }
    PlannedBuild build{*options.output, {}, {}};
    for (std::size_t i = 0; i < inputs.games.size(); ++i) {
        build.entries.push_back(&inputs.games[i].entry);
        build.listIndexes.push_back(i);
    }
    return std::vector<PlannedBuild>{std::move(build)};
}

// Without --force, every output that holds a file other than a compilation of this program
// keeps it, and nothing is built. An output that is one of the build's own files is left to the
// refusal that names it as such.
bool OutputsMayBeReplaced(const core::BuildProfile& profile, const std::string& emulator,
                          const std::vector<PlannedBuild>& builds, bool ownNames,
                          const Inputs& inputs, Reporter& reporter) {
    std::optional<std::int64_t> emulatorLength;
    if (inputs.emulator) {
        emulatorLength = core::PaddedLength(inputs.emulator->length());
    }
    std::vector<std::string> outputs;
    for (const PlannedBuild& build : builds) {
        outputs.push_back(build.output);
    }
    const std::vector<bool> ownFiles = OutputsThatAreBuildFiles(outputs, emulator, inputs);
    bool all = true;
    for (std::size_t b = 0; b < builds.size(); ++b) {
        if (!ownFiles[b] &&
            !MayReplaceOutput(profile, builds[b].output, ownNames, emulatorLength, reporter)) {
            all = false;
        }
    }
    return all;
}

}  // namespace

std::optional<std::vector<PlannedBuild>> PlanBuilds(const core::BuildProfile& profile,
                                                    const Options& options,
                                                    const std::string& emulator,
                                                    const Inputs& inputs, Reporter& reporter) {
    auto builds =
        options.eachFolder ? PlanEachBuilds(emulator, *options.eachFolder, inputs, reporter)
        : options.splitSize
            ? PlanSplitBuilds(emulator, *options.output, *options.splitSize, inputs, reporter)
            : PlanOneBuild(options, inputs, reporter);
    if (builds && !options.force &&
        !OutputsMayBeReplaced(profile, emulator, *builds, options.eachFolder || options.splitSize,
                              inputs, reporter)) {
        return std::nullopt;
    }
    return builds;
}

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
}  // namespace cli
