// The files of a build against its outputs: each file and each output looked at once, the pairs
// that could be one file found in hashed maps.
#include "build_files.h"

#include <unordered_map>

#include "core/fs/file_system.h"

namespace cli {
namespace {

// Multiplying the second half keeps the order of the pair in the hash: a plain XOR would give {a,
// b} and {b, a} one value, and 0 to every pair of equal halves.
struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const {
        return std::hash<std::uint64_t>()(key.first) ^
               (std::hash<std::uint64_t>()(key.second) * 0x9E3779B97F4A7C15u);
    }
};

// Outputs by two of their facts.
using OutputIndex =
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>, PairHash>;

// Null when no output has this pair. The result points into the index, so it must not outlive it.
const std::vector<std::size_t>* Find(const OutputIndex& index, std::uint64_t first,
                                     std::uint64_t second) {
    const auto hit = index.find({first, second});
    return hit == index.end() ? nullptr : &hit->second;
}

}  // namespace

// Both lists grow in step, and an empty path still takes its place: the first six are fixed, so
// game g is at 6 + g in each.
BuildFiles FilesOfBuild(const std::string& emulator, const Inputs& inputs) {
    BuildFiles files;
    for (const std::string* path : {&emulator, &inputs.manifestPath, &inputs.splash.path,
                                    &inputs.bios1.path, &inputs.bios2.path, &inputs.settingsPath}) {
        files.paths.push_back(*path);
        files.shown.push_back(*path);
    }
    for (const Game& game : inputs.games) {
        files.paths.push_back(core::EntryPath(game.entry));
        files.shown.push_back(game.shownPath);
    }
    return files;
}

// The numbers returned are positions in files.paths, and so in files.shown too.
std::vector<std::vector<std::size_t>> FilesReplaced(const std::vector<std::string>& outputs,
                                                    const BuildFiles& files) {
    return core::fs::FilesNamed(outputs, files.paths);
}

// Takes one output's row from FilesReplaced; files must be the same object that row was made from,
// or the names told would be wrong.
bool TellReplaced(const std::string& output, const std::vector<std::size_t>& replaced,
                  const BuildFiles& files, Reporter& reporter) {
    for (const std::size_t file : replaced) {
        reporter.error(Quoted(output) + " would replace " + Quoted(files.shown[file]) +
                       ", a file of this build");
    }
    return !replaced.empty();
}

// Settles what it can from facts already at hand and leaves the names to one FilesNamed call at
// the end. An output once marked true is never unmarked.
std::vector<bool> OutputsThatAreBuildFiles(const std::vector<std::string>& outputs,
                                           const std::string& emulator, const Inputs& inputs) {
    std::vector<bool> ownFile(outputs.size(), false);
    std::vector<std::optional<core::fs::FileFacts>> facts(outputs.size());
    OutputIndex byIdentity;
    OutputIndex byVolumeAndLength;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        facts[o] = core::fs::FactsOf(outputs[o]);
        if (!facts[o]) {
            continue;  // nothing there to keep
        }
        for (const std::string* path :
             {&emulator, &inputs.manifestPath, &inputs.splash.path, &inputs.bios1.path,
              &inputs.bios2.path, &inputs.settingsPath}) {
            ownFile[o] = ownFile[o] || core::fs::NamesSameFile(outputs[o], *path);
        }
        if (!ownFile[o]) {
            const core::fs::FileIdentity& identity = facts[o]->identity;
            // Two outputs can be one file under two names, so each key holds a list.
            byIdentity[{identity.volume, identity.index}].push_back(o);
            byVolumeAndLength[{identity.volume, static_cast<std::uint64_t>(facts[o]->length)}]
                .push_back(o);
        }
    }
    // Both maps are filled together, so this one test answers for both.
    if (byIdentity.empty()) {
        return ownFile;
    }
    // A game held open is the output when it has the output's identity; it may be another
    // spelling of its name only when of its volume and length, and only those are asked by
    // name, as is every game that is not held.
    std::vector<std::string> askedPaths;
    std::vector<const core::RomEntry*> asked;
    for (const Game& game : inputs.games) {
        if (game.entry.file) {
            const core::fs::FileFacts& held = game.entry.file->facts();
            // A match does not end the work on this game: another output of the same volume and
            // length may still have to be asked by name.
            if (const auto* same = Find(byIdentity, held.identity.volume, held.identity.index)) {
                for (const std::size_t o : *same) {
                    ownFile[o] = true;
                }
            }
            if (!Find(byVolumeAndLength, held.identity.volume,
                      static_cast<std::uint64_t>(held.length))) {
                continue;
            }
        }
        // Kept in step with asked, so that one position finds both the path and the entry.
        askedPaths.push_back(core::EntryPath(game.entry));
        asked.push_back(&game.entry);
    }
    if (asked.empty()) {
        return ownFile;
    }
    std::vector<std::string> askers;
    std::vector<std::size_t> askerOutputs;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        // Skipping outputs shifts the positions: with output 1 absent and 2 already marked,
        // outputs 0 and 3 become askers 0 and 1, and askerOutputs {0, 3} leads back.
        if (facts[o] && !ownFile[o]) {
            askers.push_back(outputs[o]);
            askerOutputs.push_back(o);
        }
    }
    const auto named = core::fs::FilesNamed(askers, askedPaths);
    for (std::size_t a = 0; a < askers.size(); ++a) {
        const std::size_t o = askerOutputs[a];
        for (const std::size_t g : named[a]) {
            const auto& file = asked[g]->file;
            // For a game not held, the name is enough. A held one must also match this output's
            // volume and length, since another output may have caused it to be asked: a game of
            // 512 bytes asked because of a 512-byte output does not mark a 900-byte one.
            ownFile[o] = ownFile[o] || !file ||
                         (file->facts().identity.volume == facts[o]->identity.volume &&
                          file->facts().length == facts[o]->length);
        }
    }
    return ownFile;
}

}  // namespace cli
