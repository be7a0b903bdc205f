// --extract: every block of a compilation back as a file, and its manifest as manifest.json.
#include <vector>

#include "base/path.h"
#include "cli/exit_status.h"
#include "cli/manifest_write.h"
#include "cli/reading.h"
#include "cli/run_list.h"
#include "core/file_copy.h"
#include "core/fs/file_system.h"

namespace cli {
namespace {

// The folder the files go into, made when it is not there yet (its parent must be).
bool PrepareFolder(const std::string& folder, Reporter& reporter) {
    switch (core::fs::KindOf(folder)) {
        case core::fs::Kind::Folder:
            return true;
        case core::fs::Kind::Missing:
            if (const std::error_code reason = core::fs::MakeFolder(folder)) {
                reporter.error("can't make the folder " + Quoted(folder) + Because(reason));
                return false;
            }
            return true;
        default:
            reporter.error("can't write into " + Quoted(folder) +
                           Because(std::make_error_code(std::errc::not_a_directory)));
            return false;
    }
}

// The bytes of a block that make its file: an entry's image without its header.
std::pair<std::int64_t, std::int64_t> FileBytesOf(const core::Block& block) {
    if (core::IsEntry(block.kind)) {
        return {block.offset + static_cast<std::int64_t>(core::kEntryHeaderSize),
                block.header.imageLength};
    }
    return {block.offset, block.length};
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
    const std::string& folder = *options.extractDirectory;
    if (!read || !PrepareFolder(folder, reporter)) {
        return kExitFailure;
    }

    std::error_code reason;
    const core::fs::UniqueFile compilation = core::fs::OpenForReading(options.listFile, reason);
    if (!compilation) {
        reporter.error("can't open " + Quoted(options.listFile) + Because(reason));
        return kExitFailure;
    }
    std::vector<std::string> targets;  // empty for the empty slot, which the build makes
    std::string manifest = ManifestOpening(profile, options.listFile);
    BlockPlacer placer(blocks.size(), [&](const core::Block& block) {
        return IsPlainEmptySlot(compilation.get(), block);
    });
    const auto emit = [&](const PlacedBlock& placed) {
        manifest += ManifestBlock(placed, targets.empty());
        targets.push_back(placed.fileName.empty() ? std::string()
                                                  : base::JoinPath(folder, placed.fileName));
    };
    for (const core::Block& block : blocks) {
        placer.add(block, emit);
    }
    placer.finish(emit);
    manifest += ManifestClosing(read->entries, read->length);
    const std::string manifestPath = base::JoinPath(folder, kManifestName);
    if (!options.force) {
        bool taken = false;
        for (const std::string& target : targets) {
            if (!target.empty() && core::fs::KindOf(target) != core::fs::Kind::Missing) {
                reporter.error(Quoted(target) +
                               " is there already: nothing was written (--force "
                               "replaces it)");
                taken = true;
            }
        }
        if (core::fs::KindOf(manifestPath) != core::fs::Kind::Missing) {
            reporter.error(Quoted(manifestPath) + " is there already: nothing was written " +
                           "(--force replaces it)");
            taken = true;
        }
        if (taken) {
            return kExitFailure;
        }
    }

    std::size_t written = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (targets[i].empty()) {
            continue;
        }
        const auto [offset, length] = FileBytesOf(blocks[i]);
        // Each file is named as it is complete, and the disk is waited for once for them all.
        if (const std::error_code failure = core::WriteFileFrom(compilation.get(), offset, length,
                                                                targets[i], options.force, false)) {
            reporter.error("can't write " + Quoted(targets[i]) + Because(failure));
            return kExitFailure;
        }
        ++written;
    }
    // The manifest goes in last, once every file it names is on the disk: a crash before then
    // leaves no manifest that names a file the disk does not hold whole.
    if (const std::error_code failure = core::fs::SyncFolder(folder)) {
        reporter.error("can't write into " + Quoted(folder) + Because(failure));
        return kExitFailure;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(manifest.data());
    if (const std::error_code failure =
            core::WriteFileOf({bytes, manifest.size()}, manifestPath, options.force)) {
        reporter.error("can't write " + Quoted(manifestPath) + Because(failure));
        return kExitFailure;
    }
    out << folder << ": " << written << (written == 1 ? " file" : " files") << " and "
        << kManifestName << " from " << options.listFile << '\n';
    return kExitSuccess;
}

}  // namespace cli
