// Telling what reading an output back found.
#include "verify_output.h"

#include <cinttypes>
#include <cstdio>

#include "core/verify_output.h"

namespace cli {

// Turns the outcome of comparing a parked output with its write record into messages for the user
// and a CRC-32 for the caller. Only a match yields a value; the other outcomes report an error and
// yield nothing.
std::string CrcText(std::uint32_t crc) {
    char text[16];
    // Leading zeros are kept, so 0x1a2b gives 00001a2b.
    std::snprintf(text, sizeof text, "%08" PRIx32, crc);
    return text;
}

std::optional<std::uint32_t> VerifyWritten(const core::fs::ParkedFile& file,
                                           const std::string& output,
                                           const core::WriteRecord& record, Reporter& reporter) {
    const core::VerifyResult result = core::VerifyOutput(file, record);
    const std::string shown = Quoted(output);
    switch (result.outcome) {
        case core::VerifyResult::Outcome::Same:
            // A match that may have come from the cache still counts: the warning is given and the
            // CRC-32 returned.
            if (!result.fromDisk) {
                reporter.warning(shown + " was read back as the system gives it, which may be " +
                                 "from its cache rather than from the disk");
            }
            return result.readCrc;
        case core::VerifyResult::Outcome::CannotRead:
            reporter.error("can't read the new " + shown + " back" + Because(result.reason) +
                           "; it is not verified, and " + shown + " was left as it was");
            return std::nullopt;
        case core::VerifyResult::Outcome::NoRecord:
            reporter.error("can't verify " + shown + ": what was written is not known");
            return std::nullopt;
        case core::VerifyResult::Outcome::Differs:
            // Only a difference goes on below the switch.
            break;
    }
    // The longest text takes 41 characters and the terminator; 4096 gives "4096 (0x1000)".
    char offset[64];
    std::snprintf(offset, sizeof offset, "%" PRId64 " (0x%" PRIx64 ")", result.firstDifference,
                  static_cast<std::uint64_t>(result.firstDifference));
    std::string where = result.exact
                            ? std::string("the first byte that differs is at offset ") + offset
                            : std::string("the first difference lies in the MiB from offset ") +
                                  offset + " (an input changed since, so the byte is not known)";
    if (result.lengthOnDisk != record.length) {
        where += "; it is " + std::to_string(result.lengthOnDisk) + " bytes long, not " +
                 std::to_string(record.length);
    }
    reporter.error("the new " + shown + " on disk is not what was written: " + where +
                   "; CRC-32 written " + CrcText(result.writtenCrc) + ", read " +
                   CrcText(result.readCrc));
    // Nothing is removed here: the parked file goes when its owner destroys it uncommitted, so a
    // caller that gets nothing back must not commit it.
    reporter.note("The new file was bad and is removed: " + shown + " was left as it was.");
    return std::nullopt;
}

}  // namespace cli
