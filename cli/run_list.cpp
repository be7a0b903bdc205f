// --list: the blocks of a compilation as they are read, one line each, or its manifest as JSON.
#include "run_list.h"

#include <sstream>

#include "core/crc32.h"
#include "core/fs/file_system.h"
#include "exit_status.h"
#include "listing.h"
#include "manifest_write.h"
#include "reading.h"
#include "verify_output.h"

namespace cli {
namespace {

// With --verify, the CRC-32 of each block, read whole from the compilation; the reader has made
// sure that the chain of headers covers the file exactly before it hands over the first block.
class BlockCrcs {
  public:
    BlockCrcs(const ReadingCommand& command, bool wanted, Reporter& reporter)
        : command_(command), reporter_(reporter) {
        if (wanted) {
            std::error_code reason;
            file_ = core::fs::OpenForReading(command.path, reason);
            if (!file_) {
                reporter.error("can't open " + Quoted(command.path) + Because(reason));
                failed_ = true;
            }
        }
    }

    bool failed() const { return failed_; }

    // Nothing without --verify; false when the block could not be read, which is told. With
    // fileCrc, also the CRC-32 of the bytes its file holds (an entry's image), which the block's
    // is made from.
    bool of(const core::Block& block, std::optional<std::uint32_t>& crc,
            std::optional<std::uint32_t>* fileCrc = nullptr) {
        if (!file_) {
            return true;
        }
        std::error_code reason;
        const auto [offset, length] = FileStretchOf(block);
        const std::optional<std::uint32_t> image =
            core::Crc32OfStretch(file_.get(), offset, length, reason);
        const std::optional<std::uint32_t> before =
            image ? core::Crc32OfStretch(file_.get(), block.offset, offset - block.offset, reason)
                  : std::nullopt;
        if (!before) {
            reporter_.error("can't read " + Quoted(command_.path) + Because(reason));
            failed_ = true;
            return false;
        }
        crc = core::Crc32Combine(*before, *image, length);
        if (fileCrc != nullptr) {
            *fileCrc = image;
        }
        return true;
    }

  private:
    const ReadingCommand& command_;
    Reporter& reporter_;
    core::fs::UniqueFile file_;
    bool failed_ = false;
};

int ListText(const ReadingCommand& command, bool verify, std::ostream& out, Reporter& reporter) {
    BlockCrcs crcs(command, verify, reporter);
    if (crcs.failed()) {
        return kExitFailure;
    }
    // Each block is printed as it is read, so a listing holds no more than one in memory.
    const auto sink = [&](const core::Block& block) {
        std::optional<std::uint32_t> crc;
        if (!crcs.of(block, crc)) {
            return false;
        }
        out << FormatBlock(block) << (crc ? "  crc32=" + CrcText(*crc) : "") << '\n';
        return true;
    };
    return ReadForCommand(command, sink, reporter) ? kExitSuccess : kExitFailure;
}

// The manifest, written as the blocks are read, as the text listing is. The files' names are
// numbered to the width the count of blocks needs, so a first reading counts them; it is the
// one that tells the user of any problem.
int ListManifest(const ReadingCommand& command, const core::BuildProfile& profile, bool verify,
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
    BlockCrcs crcs(command, verify, reporter);
    if (crcs.failed()) {
        return kExitFailure;
    }
    bool first = true;
    const auto emit = [&](const PlacedBlock& placed) {
        std::optional<std::uint32_t> crc;
        std::optional<std::uint32_t> fileCrc;
        if (!crcs.of(placed.block, crc, &fileCrc)) {
            return;
        }
        if (first) {
            out << ManifestOpening(profile, command.path);
        }
        // The empty slot has no file: a build makes it.
        out << ManifestBlock(
            placed, first, crc ? CrcText(*crc) : std::string(),
            fileCrc && !placed.fileName.empty() ? CrcText(*fileCrc) : std::string());
        first = false;
    };
    std::ostringstream again;  // what the first reading said is not said twice
    Reporter quiet(reporter.programName(), again);
    std::size_t seen = 0;
    const auto result = ReadForCommand(
        command,
        [&](const core::Block& block) {
            placer.add(block, emit);
            return ++seen <= count && !crcs.failed();
        },
        quiet);
    if (crcs.failed()) {
        if (!first) {
            out << "\n  ]\n}\n";
        }
        return kExitFailure;
    }
    if (!result || seen != count) {
        reporter.error(Quoted(command.path) + " changed while it was read");
        if (!first) {
            out << "\n  ]\n}\n";  // what was printed stays a document; the status says it failed
        }
        return kExitFailure;
    }
    placer.finish(emit);
    if (crcs.failed()) {
        if (!first) {
            out << "\n  ]\n}\n";
        }
        return kExitFailure;
    }
    out << ManifestClosing(result->entries, result->length);
    return kExitSuccess;
}

}  // namespace

int RunList(const core::BuildProfile& profile, const Options& options, std::ostream& out,
            Reporter& reporter) {
    const ReadingCommand command{profile, options.listFile, options.emulator, "--list"};
    return options.json ? ListManifest(command, profile, options.verify, out, reporter)
                        : ListText(command, options.verify, out, reporter);
}

}  // namespace cli
