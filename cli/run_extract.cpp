// --extract: every block of a compilation back as a file, and its manifest as manifest.json.
#include <algorithm>
#include <vector>

#include "base/path.h"
#include "core/crc32.h"
#include "core/file_copy.h"
#include "core/fs/file_system.h"
#include "exit_status.h"
#include "manifest_write.h"
#include "reading.h"
#include "run_list.h"
#include "verify_output.h"

namespace cli {
namespace {

// The folder the files go into, made when it is not there yet (its parent must be); made is
// set when this run made it.
bool PrepareFolder(const std::string& folder, bool& made, Reporter& reporter) {
    switch (core::fs::KindOf(folder)) {
        case core::fs::Kind::Folder:
            return true;
        case core::fs::Kind::Missing:
            if (const std::error_code reason = core::fs::MakeDirectory(folder)) {
                reporter.error("can't make the folder " + Quoted(folder) + Because(reason));
                return false;
            }
            made = true;
            return true;
        default:
            reporter.error("can't write into " + Quoted(folder) +
                           Because(std::make_error_code(std::errc::not_a_directory)));
            return false;
    }
}

// A path as typed, in the system's own separators, as the names it is told beside are joined:
// on Windows "'x\manifest.json' would replace 'x\MANIFEST.JSON'", not "... 'x/MANIFEST.JSON'".
std::string InSystemSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '/', base::kPathSeparator);
    return path;
}

// Whether any name the extraction writes is one of the files it reads: the compilation, or the
// emulator image it is read against. By identity (hard links, a folder reached through a link)
// and by spelling where the folder ignores letter case, as a build's output is checked; each
// clash is told. A link under a name is no clash: the name is replaced, not what it points to.
bool ReplacesWhatIsRead(const std::vector<std::string>& names,
                        const std::vector<core::fs::Kind>& kinds,
                        const std::vector<std::pair<std::string, std::string>>& read,
                        Reporter& reporter) {
    bool clash = false;
    std::vector<bool> readExists;
    for (const auto& entry : read) {
        readExists.push_back(core::fs::KindOf(entry.first) != core::fs::Kind::Missing);
    }
    for (std::size_t n = 0; n < names.size(); ++n) {
        const std::string& name = names[n];
        for (std::size_t r = 0; r < read.size(); ++r) {
            const auto& [path, what] = read[r];
            // A name that is not there is no other name of a file that is: only where both are
            // there, or neither, is the file system asked. A link under a name is replaced as a
            // name: the file it points to is not written.
            const bool mayClash = kinds[n] != core::fs::Kind::Missing || !readExists[r];
            if (!name.empty() && mayClash && !core::fs::IsLink(name) &&
                core::fs::NamesSameFile(name, path)) {
                reporter.error(Quoted(name) + " would replace " + Quoted(InSystemSeparators(path)) +
                               ", " + what + ": nothing was written");
                clash = true;
            }
        }
    }
    return clash;
}

// A folder this run made, removed again when the run fails: it goes after the run's own
// temporary files (declared before them, so destroyed after them), and only when empty.
struct MadeFolder {
    std::string path;  // empty when the folder was there before
    bool kept = false;

    ~MadeFolder() {
        if (!path.empty() && !kept) {
            core::fs::RemoveEmptyFolder(path);
        }
    }
};

// Whether a name is taken: by a file, a folder, or a link of any kind, also one to nowhere;
// kind is what the name holds, links followed.
bool Taken(const std::string& name, core::fs::Kind kind) {
    return kind != core::fs::Kind::Missing || core::fs::IsLink(name);
}

// The extraction's files, complete and parked under their temporary names, put in place in
// order with the manifest last. Without --force each name is taken only where nothing is, and
// the names a failed run took are given back. With it, the former manifest is removed, on the
// disk, before the first file takes its name: a run stopped part way, by a failure or a kill,
// leaves no manifest that would build files of two compilations.
bool PutInPlace(std::vector<core::fs::ParkedFile>& files, const std::string& manifestPath,
                bool force, Reporter& reporter) {
    const bool hadManifest = force && Taken(manifestPath, core::fs::KindOf(manifestPath));
    if (hadManifest) {
        if (const std::error_code reason = core::fs::RemoveFileDurably(manifestPath)) {
            reporter.error("can't replace " + Quoted(manifestPath) + Because(reason) +
                           ": nothing was written");
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code reason;
        const std::string target = files[i].target();
        // The files' names were given without waiting for the disk: they reach it, in one flush
        // of the folder, before the manifest that names them takes its own.
        if (i + 1 == files.size() && i > 0) {
            reason = core::fs::SyncFolder(base::FolderOf(manifestPath), true);
        }
        if (!reason && (force ? files[i].commit(reason) : files[i].commitNew(reason))) {
            continue;
        }
        reporter.error("can't write " + Quoted(target) + Because(reason));
        if (!force) {
            for (std::size_t j = 0; j < i; ++j) {
                core::fs::RemoveFile(files[j].target());
            }
            reporter.note("Nothing was written: the files made before it were removed.");
        } else if (hadManifest) {
            const std::string replaced = i == 0 ? "No file was replaced"
                                                : "The files before " + Quoted(target) +
                                                      " are new and the others as they were";
            reporter.note(replaced + "; the former " + Quoted(manifestPath) +
                          " was removed, so that no build takes files of both. Extract again.");
        }
        return false;
    }
    return true;
}

}  // namespace

int RunExtract(const core::BuildProfile& profile, const Options& options, std::ostream& out,
               Reporter& reporter) {
    const ReadingCommand command{profile, options.listFile, options.emulator, "--extract"};
    // One file is written per block, so the blocks are kept: a few dozen bytes each.
    std::vector<core::Block> blocks;
    const auto read = ReadForCommand(
        command,
        [&](const core::Block& block) {
            blocks.push_back(block);
            return true;
        },
        reporter);
    if (!read) {
        return kExitFailure;
    }
    std::error_code reason;
    const core::fs::UniqueFile compilation = core::fs::OpenForReading(options.listFile, reason);
    if (!compilation) {
        reporter.error("can't open " + Quoted(options.listFile) + Because(reason));
        return kExitFailure;
    }
    const std::string& folder = *options.extractFolder;
    std::vector<PlacedBlock> placed;
    BlockPlacer placer(blocks.size(), [&](const core::Block& block) {
        return IsPlainEmptySlot(compilation.get(), block);
    });
    const auto emit = [&](const PlacedBlock& block) { placed.push_back(block); };
    for (const core::Block& block : blocks) {
        placer.add(block, emit);
    }
    placer.finish(emit);
    // Empty for the empty slot, which the build makes.
    std::vector<std::string> targets;
    for (const PlacedBlock& block : placed) {
        targets.push_back(block.fileName.empty() ? std::string()
                                                 : base::JoinPath(folder, block.fileName));
    }
    const std::string manifestPath = base::JoinPath(folder, kManifestName);
    targets.push_back(manifestPath);

    const std::string emulator =
        options.emulator ? *options.emulator : std::string(profile.emulatorFile);
    // What each name holds, looked up once for the checks below.
    std::vector<core::fs::Kind> kinds;
    for (const std::string& target : targets) {
        kinds.push_back(target.empty() ? core::fs::Kind::Missing : core::fs::KindOf(target));
    }
    if (ReplacesWhatIsRead(targets, kinds,
                           {{options.listFile, "the compilation being extracted"},
                            {emulator, "the emulator image it is read against"}},
                           reporter)) {
        return kExitFailure;
    }
    // A rename replaces a file or a link, never a folder: with --force a folder under a name
    // would fail the run part way, so it is refused before anything is written.
    bool blocked = false;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::string& target = targets[i];
        if (options.force && kinds[i] == core::fs::Kind::Folder && !core::fs::IsLink(target)) {
            reporter.error(Quoted(target) + " is a folder, which --force does not replace: " +
                           "nothing was written");
            blocked = true;
        }
    }
    if (blocked) {
        return kExitFailure;
    }
    if (!options.force) {
        bool taken = false;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::string& target = targets[i];
            if (!target.empty() && Taken(target, kinds[i])) {
                reporter.error(Quoted(target) +
                               " is there already: nothing was written (--force "
                               "replaces it)");
                taken = true;
            }
        }
        if (taken) {
            return kExitFailure;
        }
    }
    bool made = false;
    if (!PrepareFolder(folder, made, reporter)) {
        return kExitFailure;
    }
    MadeFolder madeFolder{made ? folder : std::string()};

    // Every file is made complete before any takes its name; the manifest, with the CRC-32 of
    // each file, comes last.
    std::vector<core::fs::ParkedFile> files;
    std::string manifest = ManifestOpening(profile, options.listFile);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const core::Block& block = placed[i].block;
        const auto [offset, length] = FileStretchOf(block);
        std::uint32_t fileCrc = 0;
        std::optional<std::uint32_t> crc;
        if (!targets[i].empty()) {
            // Parked without waiting for the disk: it is waited for once, for every file.
            auto file = core::ParkFileFrom(compilation.get(), offset, length, targets[i], fileCrc,
                                           reason, false);
            if (!file) {
                reporter.error("can't write " + Quoted(targets[i]) + Because(reason));
                return kExitFailure;
            }
            files.push_back(std::move(*file));
            crc = core::Crc32OfStretch(compilation.get(), block.offset, offset - block.offset,
                                       reason);
            if (crc) {
                crc = core::Crc32Combine(*crc, fileCrc, length);
            }
        } else {
            crc = core::Crc32OfStretch(compilation.get(), block.offset, block.length, reason);
        }
        if (!crc) {
            reporter.error("can't read " + Quoted(options.listFile) + Because(reason));
            return kExitFailure;
        }
        manifest += ManifestBlock(placed[i], i == 0, CrcText(*crc),
                                  targets[i].empty() ? std::string() : CrcText(fileCrc));
    }
    manifest += ManifestClosing(read->entries, read->length);
    // Every file's bytes on the disk, in one sync, before any file takes its name.
    if (const std::error_code failure = core::fs::SyncFolder(folder)) {
        reporter.error("can't write into " + Quoted(folder) + Because(failure));
        return kExitFailure;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(manifest.data());
    auto manifestFile = core::ParkFileOf({bytes, manifest.size()}, manifestPath, reason);
    if (!manifestFile) {
        reporter.error("can't write " + Quoted(manifestPath) + Because(reason));
        return kExitFailure;
    }
    files.push_back(std::move(*manifestFile));
    if (!PutInPlace(files, manifestPath, options.force, reporter)) {
        return kExitFailure;
    }
    madeFolder.kept = true;
    const std::size_t written = files.size() - 1;
    out << Unquoted(folder) << ": " << written << (written == 1 ? " file" : " files") << " and "
        << kManifestName << " from " << Unquoted(options.listFile) << '\n';
    return kExitSuccess;
}

}  // namespace cli
