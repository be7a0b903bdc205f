// --list: the blocks of a compilation as they are read, one line each or as JSON.
#include "cli/run_list.h"

#include "cli/exit_status.h"
#include "cli/listing.h"
#include "cli/listing_json.h"
#include "cli/reading.h"
#include "cli/verify_output.h"
#include "core/crc32.h"
#include "core/fs/file_system.h"

namespace cli {

int RunList(const core::BuildProfile& profile, const Options& options, std::ostream& out,
            Reporter& reporter) {
    const ReadingCommand command{profile, options.listFile, options.emulator, "--list"};
    bool first = true;
    // --verify reads every block whole for its CRC-32; the reader has made sure that the chain
    // of headers covers the file exactly before it hands over the first block.
    core::fs::UniqueFile verified;
    if (options.verify) {
        std::error_code reason;
        verified = core::fs::OpenForReading(options.listFile, reason);
        if (!verified) {
            reporter.error("can't open " + Quoted(options.listFile) + Because(reason));
            return kExitFailure;
        }
    }
    // Each block is printed as it is read, so a listing holds no more than one in memory. The
    // document's opening waits for the first block: a file that is no compilation prints none.
    const auto sink = [&](const core::Block& block) {
        std::optional<std::uint32_t> crc;
        if (verified) {
            std::error_code reason;
            crc = core::Crc32OfStretch(verified.get(), block.offset, block.length, reason);
            if (!crc) {
                reporter.error("can't read " + Quoted(options.listFile) + Because(reason));
                return false;
            }
        }
        if (!options.json) {
            out << FormatBlock(block) << (crc ? "  crc32=" + CrcText(*crc) : "") << '\n';
            first = false;
            return true;
        }
        std::string object = JsonBlock(block);
        if (crc) {
            object.insert(object.size() - 1, ", \"crc32\": \"" + CrcText(*crc) + "\"");
        }
        if (first) {
            out << "{\n  " << JsonBytesMembers("file", options.listFile)
                << ",\n  \"profile\": " << JsonString(profile.windowTitle)
                << ",\n  \"blocks\": [\n    " << object;
        } else {
            out << ",\n    " << object;
        }
        first = false;
        return true;
    };
    const auto result = ReadForCommand(command, sink, reporter);
    if (!result) {
        if (options.json && !first) {
            out << "\n  ]\n}\n";  // what was printed stays a document; the status says it failed
        }
        return kExitFailure;
    }
    if (options.json) {
        out << "\n  ],\n  \"entries\": " << result->entries << ",\n  \"length\": " << result->length
            << "\n}\n";
    }
    return kExitSuccess;
}

}  // namespace cli
