// Gathering a build's inputs from the settings file and the command line.
#include "build_inputs.h"

#include <memory>

#include "base/path.h"
#include "core/format.h"
#include "core/fs/file_system.h"
#include "core/settings.h"
#include "core/settings_memory.h"
#include "run_build.h"

namespace cli {
namespace {

// Paths from the command line are made absolute, as the window's choosers make them, so that
// a bare name still has a folder: a BIOS path without one would be left out without a word. The
// current folder is looked up once for them all.
class PathMaker {
  public:
    std::string absolute(const std::string& typed) {
        if (typed.empty()) {
            return typed;
        }
        if (!here_) {
            here_ = core::fs::CurrentDirectory();
        }
        const auto absolute = core::fs::AbsolutePath(typed, *here_);
        return absolute ? *absolute : base::FileNameStart(typed) == 0 ? "./" + typed : typed;
    }

    // The same, remembered as the name to tell it by.
    std::string named(const std::string& typed, Inputs& inputs) {
        std::string path = absolute(typed);
        inputs.shownNames.emplace(path, typed);
        return path;
    }

  private:
    std::optional<std::optional<std::string>> here_;
};

// Measures a game and, while there are descriptors to spare, keeps its file open for the build.
// Games of one folder share its name.
class GameMeasurer {
  public:
    // file: the game's file, opened already, or empty to open it now.
    std::optional<core::RomEntry> measure(const std::string& path,
                                          std::shared_ptr<const core::fs::InputFile> file,
                                          std::error_code& reason) {
        const auto split = base::SplitPath(path);
        if (!split) {
            reason = std::make_error_code(std::errc::no_such_file_or_directory);
            return std::nullopt;
        }
        if (!folder_ || *folder_ != split->directory) {
            folder_ = std::make_shared<const std::string>(split->directory);
        }
        if (!toHold_) {
            toHold_ = core::fs::InputsToHold();
        }
        auto entry =
            file ? core::MeasureRomEntry(folder_, split->fileName, std::move(file), reason)
                 : core::MeasureRomEntry(folder_, split->fileName, reason, held_ < *toHold_);
        held_ += entry && entry->file ? 1 : 0;
        return entry;
    }

  private:
    std::shared_ptr<const std::string> folder_;
    std::optional<std::size_t> toHold_;
    std::size_t held_ = 0;
};

// Reads the settings file as the window does at start; false when it cannot be read at all.
bool ReadSettings(const std::string& typedPath, PathMaker& paths, GameMeasurer& measurer,
                  Inputs& inputs, Reporter& reporter) {
    inputs.settingsPath = paths.named(typedPath, inputs);
    std::error_code reason;
    if (!core::fs::OpenForReading(inputs.settingsPath, reason)) {
        reporter.error("can't open " + Quoted(typedPath) + Because(reason));
        return false;
    }
    const core::SettingsFile settings(inputs.settingsPath);
    core::ConfigSettings config = core::ReadConfigSettings(settings);
    inputs.splash = ChosenFile{std::move(config.splashPath), true};
    inputs.bios1 = ChosenFile{std::move(config.bios1Path), true};
    inputs.bios2 = ChosenFile{std::move(config.bios2Path), true};
    inputs.biosGames = config.biosGames;
    if (!config.rememberList) {
        return true;
    }
    // Entries start with their defaults, as at the window's start: nothing is remembered yet.
    for (const std::string& path : core::ReadRememberedList(settings)) {
        ++inputs.rememberedCount;
        // The window skips a remembered name without a folder without a word; here it is told,
        // for such is every path of a settings file made on Windows read on another system.
        if (!base::SplitPath(path)) {
            reporter.warning(Quoted(path) + " is not found here: it names no folder " +
                             "(a game the settings remember, left out)");
            continue;
        }
        if (auto entry = measurer.measure(path, nullptr, reason)) {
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
    // The window takes a BIOS path without a folder for no BIOS image, without a word (it still
    // asks for the empty slot); here it is told, for such is every path of a settings file made
    // on Windows read on another system.
    if (!splash && chosen.fromSettings && !base::SplitPath(chosen.path)) {
        reporter.warning(inputs.shown(chosen.path) +
                         " names no folder (a BIOS image of the settings, left out)");
        return true;
    }
    std::error_code reason;
    auto file = core::fs::InputFile::openFile(chosen.path, reason);
    const std::int64_t length = file ? file->length() : -1;
    std::string problem;
    if (length < 0) {
        problem = "can't open " + inputs.shown(chosen.path) + Because(reason);
    } else if (splash && core::PaddedLength(length) != core::kSplashSize) {
        problem = inputs.shown(chosen.path) + " is " + std::to_string(length) +
                  " bytes long, not a splash screen of " + std::to_string(core::kSplashSize);
    } else if (!splash && !core::FitsEntry(length)) {
        problem = "can't open " + inputs.shown(chosen.path) +
                  Because(std::make_error_code(std::errc::file_too_large));
    } else {
        chosen.file = std::make_shared<const core::fs::InputFile>(std::move(*file));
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
bool AddCommandLineGames(const Options& options, PathMaker& paths, GameMeasurer& measurer,
                         Inputs& inputs, Reporter& reporter) {
    bool allOpened = true;
    inputs.games.reserve(inputs.games.size() + options.games.size());
    for (const GameArgument& game : options.games) {
        std::error_code reason;
        auto entry = measurer.measure(paths.absolute(game.path), game.file, reason);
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

}  // namespace

std::string Inputs::shown(const std::string& path) const {
    if (const auto found = shownNames.find(path); found != shownNames.end()) {
        return Quoted(found->second);
    }
    // Only a message about a game gets here, and few do: its name is looked up among them.
    for (const Game& game : games) {
        if (core::EntryPath(game.entry) == path) {
            return Quoted(game.shownPath);
        }
    }
    return Quoted(path);
}

bool GatherInputs(const Options& options, const std::string& emulator, Inputs& inputs,
                  Reporter& reporter) {
    PathMaker paths;
    GameMeasurer measurer;
    inputs.manifestPath = options.manifest.value_or("");
    if (options.settings && !ReadSettings(*options.settings, paths, measurer, inputs, reporter)) {
        return false;
    }
    for (auto [chosen, typed] :
         {std::pair(&inputs.splash, &options.splash), std::pair(&inputs.bios1, &options.bios1),
          std::pair(&inputs.bios2, &options.bios2)}) {
        if (*typed) {
            *chosen = {paths.named(**typed, inputs), false};
        }
    }
    inputs.biosGames = inputs.biosGames || options.biosGames;

    // Every problem with the files named is told before anything is built.
    bool usable = CheckChosenFile(inputs.splash, true, inputs, reporter);
    usable = CheckChosenFile(inputs.bios1, false, inputs, reporter) && usable;
    usable = CheckChosenFile(inputs.bios2, false, inputs, reporter) && usable;
    usable = AddCommandLineGames(options, paths, measurer, inputs, reporter) && usable;
    std::error_code reason;
    if (auto file = core::fs::InputFile::openFile(emulator, reason)) {
        inputs.emulator = std::make_shared<const core::fs::InputFile>(std::move(*file));
    } else {
        reporter.error("can't open " + Quoted(emulator) + Because(reason));
        usable = false;
    }
    return usable;
}

}  // namespace cli
