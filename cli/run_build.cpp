// The build command: gathers the inputs as the window would, checks that every file named is
// there, then calls BuildCompilation for a strict build and sums up what it wrote.
#include "run_build.h"

#include <cstdio>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "base/path.h"
#include "build_inputs.h"
#include "build_plan.h"
#include "core/builder.h"
#include "core/fs/file_system.h"
#include "core/settings_file.h"
#include "exit_status.h"
#include "verify_output.h"

namespace cli {
namespace {

// A message of the core's, in the command line's words; shown names the file it is about, asked
// only by the messages that name it.
void Tell(const core::BuildMessage& message, const std::function<std::string()>& shown,
          const std::string& output, Reporter& reporter) {
    std::string text;
    switch (message.kind) {
        case core::MessageKind::Done:
            return;  // the summary line says it
        case core::MessageKind::EmulatorMissing:
        case core::MessageKind::SplashMissing:
        case core::MessageKind::BiosMissing:
        case core::MessageKind::GameMissing:
            text = "can't open " + shown() + Because(message.reason);
            break;
        case core::MessageKind::OutputInUse:
            text = "won't write " + Quoted(output) + ": that file is in use by this build";
            break;
        case core::MessageKind::CannotWrite:
            text = "can't write " + Quoted(output) + Because(message.reason);
            break;
        case core::MessageKind::SplashWrongSize:
            text = shown() + " is " + std::to_string(message.actualLength) +
                   " bytes long, not a splash screen of " + std::to_string(core::kSplashSize);
            break;
        case core::MessageKind::FileChanged:
            text = shown() + " changed during the build; " + Quoted(output) + " was not written";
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
    out << Unquoted(build.output) << ": " << result.entries
        << (result.entries == 1 ? " entry, " : " entries, ") << result.bytes / 1024 << " KiB";
    if (verifiedCrc) {
        out << ", verified (CRC-32 " << CrcText(*verifiedCrc) << ")";
    }
    out << '\n';
    if (split) {
        for (const std::size_t index : build.listIndexes) {
            out << "  " << Unquoted(inputs.games[index].shownPath) << '\n';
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

// The planned compilations, built one after another. Each is put in place as it is complete,
// once it is read back with --verify; the parts of a split are put in place together once every
// part is complete (and read back), so that a part that fails leaves every file of those names
// as it was. A complete file that waits is parked: known by its temporary name, it holds no
// descriptor, so that a split into any number of parts stays within the system's limit.
class Compilations {
  public:
    Compilations(const Options& options, Inputs& inputs, const std::vector<PlannedBuild>& builds,
                 const CompleteCheck& check, std::ostream& out, Reporter& reporter)
        : options_(options),
          check_(check),
          inputs_(inputs),
          builds_(builds),
          out_(out),
          reporter_(reporter),
          split_(options.splitSize.has_value()),
          parked_(builds.size()),
          crcs_(builds.size()),
          results_(builds.size()) {}

    void build(const core::BuildProfile& profile, const core::SettingsFile& settings,
               core::BuildOptions buildOptions) {
        // Parts and --each outputs are names the program makes; a link there is not followed.
        buildOptions.outputIsOwnName = split_ || options_.eachFolder.has_value();
        buildOptions.fileCrcs = static_cast<bool>(check_);
        const bool hold = split_ || options_.verify || check_;
        for (std::size_t b = 0; b < builds_.size(); ++b) {
            const PlannedBuild& build = builds_[b];
            const core::MessageSink sink = [&](const core::BuildMessage& message) {
                Tell(
                    message, [&] { return shown(message.path); }, build.output, reporter_);
            };
            std::optional<core::fs::ReplacementFile> held;
            buildOptions.holdOutput = hold ? &held : nullptr;
            results_[b] = core::BuildCompilation(
                profile, build.output, inputs_.splash.path, inputs_.bios1.path, inputs_.bios2.path,
                build.entries, false, inputs_.biosGames, settings, sink, buildOptions);
            bool complete = static_cast<bool>(results_[b]);
            if (complete && check_ && !split_) {
                complete = check_({&build, 1}, {&results_[b], 1});
                if (!complete) {
                    held.reset();  // its temporary file goes
                }
            }
            if (complete && hold && (split_ || options_.verify)) {
                complete = park(b, *held);
            }
            if (!complete) {
                ++failed_;  // --each goes on with the other games; a split stops
                if (split_) {
                    return;
                }
                continue;
            }
            if (split_) {
                continue;  // every part waits until all are complete
            }
            if (!hold) {
                inPlace(b);  // written straight to its name
                continue;
            }
            if (!options_.verify) {
                // Held only for the check: put in place as the builder would have put it.
                std::error_code reason;
                if (held->commit(reason)) {
                    inPlace(b);
                } else {
                    reporter_.error("can't write " + Quoted(build.output) + Because(reason));
                    ++failed_;
                }
                continue;
            }
            // With --verify the parked file is read back first; only a good one is put in place.
            const bool good = verified(b);
            if (good && commit(b)) {
                inPlace(b);
            } else {
                ++failed_;
            }
        }
        if (split_) {
            putPartsInPlace();
        }
    }

    // The last words, and the exit status.
    int finish() {
        if (split_ && failed_ > 0 && !committing_) {
            if (builds_.size() > 1) {
                reporter_.error("none of the " + std::to_string(builds_.size()) +
                                " parts was written; files of their names are as they were");
            }
            return kExitFailure;
        }
        if (split_) {
            WarnOfStaleParts(*options_.output, builds_.size(), reporter_);
        }
        WarnOfDuplicates(inputs_, written_, reporter_);
        if (failed_ > 0 && builds_.size() > 1) {
            reporter_.error(std::to_string(failed_) + " of " + std::to_string(builds_.size()) +
                            " compilations were not written");
        }
        return failed_ == 0 ? kExitSuccess : kExitFailure;
    }

  private:
    // A path the core names, as it was typed (Inputs::shown): the games' names are gathered
    // once, when a message first names one, so that a message of each of thousands of
    // compilations does not search every game.
    std::string shown(const std::string& path) {
        if (inputs_.shownNames.contains(path)) {
            return inputs_.shown(path);
        }
        if (!gameNames_) {
            gameNames_.emplace();
            for (const Game& game : inputs_.games) {
                gameNames_->emplace(core::EntryPath(game.entry), &game.shownPath);  // the first
            }
        }
        const auto found = gameNames_->find(path);
        return Quoted(found != gameNames_->end() ? *found->second : path);
    }

    // A complete output held open, parked to wait by its name or descriptor; false, told, when
    // it cannot be.
    bool park(std::size_t b, core::fs::ReplacementFile& held) {
        std::error_code reason;
        parked_[b] = held.park(reason);
        if (!parked_[b]) {
            reporter_.error("can't write " + Quoted(builds_[b].output) + Because(reason));
        }
        return parked_[b].has_value();
    }

    // With --verify, the parked file read back from the disk before it may take its name.
    bool verified(std::size_t b) {
        if (!options_.verify) {
            return true;
        }
        crcs_[b] = VerifyWritten(*parked_[b], builds_[b].output, results_[b].record, reporter_);
        if (!crcs_[b]) {
            parked_[b].reset();  // the bad file goes
        }
        return crcs_[b].has_value();
    }

    bool commit(std::size_t b) {
        std::error_code reason;
        const bool named = parked_[b]->commit(reason);
        parked_[b].reset();
        if (!named) {
            reporter_.error("can't write " + Quoted(builds_[b].output) + Because(reason));
        }
        return named;
    }

    void putPartsInPlace() {
        if (check_ && !check_(builds_, results_)) {
            failed_ = builds_.size();
            parked_.clear();  // their temporary files go
            return;
        }
        std::size_t bad = 0;
        for (std::size_t b = 0; b < builds_.size(); ++b) {
            bad += verified(b) ? 0 : 1;
        }
        if (bad > 0) {
            failed_ = bad;
            parked_.clear();
            return;
        }
        // Two runs that write parts of the same names put their sets in place one after the
        // other, so that the names never hold parts of both.
        const std::string lockName = core::fs::NameLock::nameFor(builds_.front().output);
        std::error_code reason;
        const auto lock = core::fs::NameLock::take(
            lockName,
            [&] {
                reporter_.note("another run is putting parts of " + Quoted(*options_.output) +
                               " in place: waiting for it to finish");
            },
            reason);
        if (!lock) {
            reporter_.warning("can't take the lock " + Quoted(lockName) + Because(reason) +
                              "; the parts are put in place without it");
        }
        committing_ = true;
        for (std::size_t b = 0; b < builds_.size(); ++b) {
            if (!commit(b)) {
                if (b > 0) {
                    reporter_.error("parts 1 to " + std::to_string(b) +
                                    " are in place already, and the parts from " +
                                    Quoted(builds_[b].output) +
                                    " on are not: those keep what they held; build again");
                }
                failed_ = builds_.size() - b;
                parked_.clear();  // the temporary files of the parts not in place go
                return;
            }
            inPlace(b);
        }
    }

    // A compilation in place: summed up, its games counted.
    void inPlace(std::size_t b) {
        Summarize(builds_[b], results_[b], crcs_[b], split_, inputs_, out_, reporter_);
        for (core::WrittenGame game : results_[b].games) {
            game.listIndex = builds_[b].listIndexes[game.listIndex];
            written_.push_back(game);
        }
    }

    const Options& options_;
    const CompleteCheck& check_;
    Inputs& inputs_;  // the builder may clear a splash or BIOS path it leaves out
    const std::vector<PlannedBuild>& builds_;
    std::ostream& out_;
    Reporter& reporter_;
    const bool split_;
    std::vector<std::optional<core::fs::ParkedFile>> parked_;
    std::vector<std::optional<std::uint32_t>> crcs_;  // as --verify read each back
    std::vector<core::BuildResult> results_;
    std::vector<core::WrittenGame> written_;
    std::optional<std::unordered_map<std::string, const std::string*>> gameNames_;
    std::size_t failed_ = 0;
    bool committing_ = false;  // every part was complete
};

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
             Reporter& reporter, const core::WriteFault& fault, const CompleteCheck& check) {
    const std::string emulator =
        options.emulator ? *options.emulator : std::string(profile.emulatorFile);
    Inputs inputs;
    if (!GatherInputs(options, emulator, inputs, reporter)) {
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
        // Each of them has been told, with its name and what became of it.
        reporter.error(
            "no GAME given, and " +
            (inputs.rememberedCount == 1
                 ? "the one game " + Quoted(*options.settings) + " remembers cannot be opened here"
                 : "none of the " + std::to_string(inputs.rememberedCount) + " games " +
                       Quoted(*options.settings) + " remembers can be opened here"));
        return kExitFailure;
    }

    const auto planned = PlanBuilds(profile, options, emulator, inputs, reporter);
    if (!planned) {
        return kExitFailure;
    }
    const std::vector<PlannedBuild>& builds = *planned;

    // The settings file is named only so that no output replaces it; nothing is written to it.
    const core::SettingsFile settings(inputs.settingsPath);
    core::BuildOptions buildOptions;
    buildOptions.emulatorPath = emulator;
    buildOptions.emulatorFile = inputs.emulator;
    buildOptions.splashFile = inputs.splash.file;
    buildOptions.bios1File = inputs.bios1.file;
    buildOptions.bios2File = inputs.bios2.file;
    buildOptions.strict = true;
    buildOptions.checksumWhileWriting = true;
    buildOptions.record = options.verify;
    buildOptions.write = fault;
    Compilations compilations(options, inputs, builds, check, out, reporter);
    compilations.build(profile, settings, buildOptions);
    return compilations.finish();
}

}  // namespace cli
