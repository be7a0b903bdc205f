// Looking at what an output would replace before a build replaces it.
#include "output_check.h"

#include "core/compilation_reader.h"
#include "core/fs/file_system.h"
#include "reading.h"

namespace cli {

bool MayReplaceOutput(const core::BuildProfile& profile, const std::string& output, bool ownName,
                      std::optional<std::int64_t> emulatorLength, Reporter& reporter) {
    if ((ownName && core::fs::IsLink(output)) ||
        core::fs::KindOf(output) != core::fs::Kind::Regular) {
        return true;
    }
    std::error_code reason;
    const core::fs::UniqueFile file = core::fs::OpenForReading(output, reason);
    if (file && core::fs::LengthOf(file.get()) == 0) {
        return true;
    }
    const auto anyBlock = [](const core::Block&) { return true; };
    if (file) {
        // Its headers alone, as --list reads a compilation made with another emulator image;
        // from this build's emulator image first, where a compilation made with it is read by a
        // few headers instead of a search of the whole file.
        core::ReadRequest request{profile.entryMagic, emulatorLength};
        core::ReadResult read = core::ReadCompilationFile(output, request, anyBlock);
        if (!read.ok() && emulatorLength && read.problem == core::ReadProblem::NotAtEmulatorEnd) {
            request.emulatorLength.reset();
            read = core::ReadCompilationFile(output, request, anyBlock);
        }
        if (read.ok()) {
            return true;
        }
        reason = read.reason;
    }
    std::string why;
    if (!file || reason) {
        why = "it cannot be read to tell whether it is a compilation" + Because(reason);
    } else if (const core::Deliverable* other = OtherProgramFor(output, profile)) {
        why = "it is a " + std::string(other->profile.windowTitle) +
              " compilation, not one of this program";
    } else {
        why = "it is not a compilation of this program";
    }
    reporter.error(Quoted(output) + " was kept: " + why + " (--force replaces it)");
    return false;
}

}  // namespace cli
