// --list: the blocks of a compilation as they are read, one line each or as JSON.
#include "cli/run_list.h"

#include "cli/exit_status.h"
#include "cli/listing.h"
#include "cli/listing_json.h"
#include "cli/reading.h"

namespace cli {

int RunList(const core::BuildProfile& profile, const Options& options, std::ostream& out,
            Reporter& reporter) {
    const ReadingCommand command{profile, options.listFile, options.emulator, "--list"};
    bool first = true;
    // Each block is printed as it is read, so a listing holds no more than one in memory. The
    // document's opening waits for the first block: a file that is no compilation prints none.
    const auto sink = [&](const core::Block& block) {
        if (!options.json) {
            out << FormatBlock(block) << '\n';
        } else if (first) {
            out << "{\n  " << JsonBytesMembers("file", options.listFile)
                << ",\n  \"profile\": " << JsonString(profile.windowTitle)
                << ",\n  \"blocks\": [\n    " << JsonBlock(block);
        } else {
            out << ",\n    " << JsonBlock(block);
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
