// --list: the blocks of a compilation as they are read, one line each, or its manifest as JSON.
#include "cli/run_list.h"

#include <sstream>

#include "cli/exit_status.h"
#include "cli/listing.h"
#include "cli/manifest_write.h"
#include "cli/reading.h"
#include "core/fs/file_system.h"

namespace cli {
namespace {

int ListText(const ReadingCommand& command, std::ostream& out, Reporter& reporter) {
    // Each block is printed as it is read, so a listing holds no more than one in memory.
    const auto sink = [&](const core::Block& block) {
        out << FormatBlock(block) << '\n';
        return true;
    };
    return ReadForCommand(command, sink, reporter) ? kExitSuccess : kExitFailure;
}

// The manifest, written as the blocks are read, as the text listing is. The files' names are
// numbered to the width the count of blocks needs, so a first reading counts them; it is the
// one that tells the user of any problem.
int ListManifest(const ReadingCommand& command, const core::BuildProfile& profile,
                 std::ostream& out, Reporter& reporter) {
    std::size_t count = 0;
    if (!ReadForCommand(
            command,
            [&](const core::Block&) {
                ++count;
                return true;
            },
            reporter)) {
        return kExitFailure;
    }
    std::error_code reason;
    const core::fs::UniqueFile compilation = core::fs::OpenForReading(command.path, reason);
    BlockPlacer placer(count, [&](const core::Block& block) {
        return IsPlainEmptySlot(compilation.get(), block);
    });
    bool first = true;
    const auto emit = [&](const PlacedBlock& placed) {
        if (first) {
            out << ManifestOpening(profile, command.path);
        }
        out << ManifestBlock(placed, first);
        first = false;
    };
    std::ostringstream again;  // what the first reading said is not said twice
    Reporter quiet(reporter.programName(), again);
    std::size_t seen = 0;
    const auto result = ReadForCommand(
        command,
        [&](const core::Block& block) {
            placer.add(block, emit);
            return ++seen <= count;
        },
        quiet);
    if (!result || seen != count) {
        reporter.error(Quoted(command.path) + " changed while it was read");
        if (!first) {
            out << "\n  ]\n}\n";  // what was printed stays a document; the status says it failed
        }
        return kExitFailure;
    }
    placer.finish(emit);
    out << ManifestClosing(result->entries, result->length);
    return kExitSuccess;
}

}  // namespace

int RunList(const core::BuildProfile& profile, const Options& options, std::ostream& out,
            Reporter& reporter) {
    const ReadingCommand command{profile, options.listFile, options.emulator, "--list"};
    return options.json ? ListManifest(command, profile, out, reporter)
                        : ListText(command, out, reporter);
}

}  // namespace cli
