// Reading a compilation for --list and --extract, and the messages when it is none.
#include "reading.h"

#include <cinttypes>
#include <cstdio>

#include "core/format.h"
#include "core/fs/file_system.h"

namespace cli {
namespace {

// Pads to at least eight digits: 4194304 gives 0x00400000, and a larger offset simply takes more.
// The longest result is "0x", sixteen digits and the terminator, 19 characters, which the buffer
// holds with room to spare.
std::string Hex(std::int64_t offset) {
    char text[32];
    // PRIx64 expects an unsigned 64-bit argument, hence the cast.
    std::snprintf(text, sizeof text, "0x%08" PRIx64, static_cast<std::uint64_t>(offset));
    return text;
}

}  // namespace

// Tries the other deliverables in table order by reading the file as each of them would; the first
// complete read wins. The pointer returned leads into core::kDeliverables, so the caller frees
// nothing. A file that cannot be opened matches none and gives null.
const core::Deliverable* OtherProgramFor(const std::string& path,
                                         const core::BuildProfile& profile) {
    for (const core::Deliverable& other : core::kDeliverables) {
        // Profiles are told apart by their entry magic alone, so the caller's own is skipped here,
        // as is any that shares its magic.
        if (other.profile.entryMagic == profile.entryMagic) {
            continue;
        }
        // No emulator length is given: the image known to the caller belongs to its own profile
        // and says nothing about where another program's entries start.
        const core::ReadRequest request{other.profile.entryMagic, std::nullopt};
        if (core::ReadCompilationFile(path, request, [](const core::Block&) {
                return true;
            }).ok()) {
            return &other;
        }
    }
    return nullptr;
}

namespace {

// Works in three steps: problems of reading the file are told at once, then another program's
// compilation is looked for, and only then is the content's fault described. The emulator's name
// and length are used by the last message alone.
void TellWhyNot(const ReadingCommand& command, const core::ReadResult& result,
                const std::string& emulator, std::int64_t emulatorLength, Reporter& reporter) {
    const std::string file = Quoted(command.path);
    switch (result.problem) {
        case core::ReadProblem::None:
        case core::ReadProblem::Stopped:
            return;  // the sink has said why it stopped
        case core::ReadProblem::CannotOpen:
            reporter.error("can't open " + file + Because(result.reason));
            return;
        case core::ReadProblem::CannotRead:
            reporter.error("can't read " + file + Because(result.reason));
            return;
        case core::ReadProblem::Changed:
            reporter.error(file + " changed while it was read");
            return;
        default:
            break;
    }
    // A file that holds entries of this program's kind is one of its own, cut short or damaged;
    // one that holds none may be another program's.
    const bool noneOfOurs = result.problem == core::ReadProblem::NoEntry ||
                            result.problem == core::ReadProblem::NotAtEmulatorEnd;
    // The search reads the file again for each other profile, so it runs only when no entry of
    // this kind was found where expected. A match replaces the message about the content with the
    // program to use and the same option, such as --list.
    if (const core::Deliverable* other =
            noneOfOurs ? OtherProgramFor(command.path, command.profile) : nullptr) {
        reporter.error(file + ": this is a " + std::string(other->profile.windowTitle) +
                       " compilation: use " + std::string(other->commandProgram) + " " +
                       std::string(command.option));
        return;
    }
    switch (result.problem) {
        case core::ReadProblem::NoEntry:
            reporter.error(file +
                           ": not a compilation of this program: it holds no entry of its "
                           "kind");
            break;
        case core::ReadProblem::NoChain:
            reporter.error(file +
                           ": not a complete compilation: no chain of entries reaches the "
                           "end of the file (it may be cut short, or have bytes after its end)");
            break;
        case core::ReadProblem::TooManyChains:
            reporter.error(file + ": not a complete compilation, or one too tangled to read: " +
                           "more chains of entries were in play at once than are followed");
            break;
        default:
            // Reached for NotAtEmulatorEnd, the one problem of noneOfOurs that has no case above.
            reporter.error(file + ": no entry starts where the emulator image " + Quoted(emulator) +
                           " ends (at " + Hex(emulatorLength) +
                           "), nor behind a splash there: it was not built with that image");
            break;
    }
}

}  // namespace

// Finds the emulator image's length, reads the compilation against it, and for an image that was
// not named may read a second time without it. When it returns nothing, the reporter has been told
// or the sink stopped the read, so a caller need not add a message.
std::optional<core::ReadResult> ReadForCommand(const ReadingCommand& command,
                                               const core::BlockSink& sink, Reporter& reporter) {
    core::ReadRequest request{command.profile.entryMagic, std::nullopt};
    const bool named = command.emulator.has_value();
    const std::string emulator =
        named ? *command.emulator : std::string(command.profile.emulatorFile);
    std::error_code reason;
    // Failing to open the image is no error yet: the length just stays unset, and whether that
    // matters depends on who chose the image.
    if (const core::fs::UniqueFile file = core::fs::OpenForReading(emulator, reason)) {
        const std::int64_t length = core::fs::LengthOf(file.get());
        if (length >= 0) {
            // The padded length is what counts, since the entries start after the padding and not
            // at the image's last byte.
            request.emulatorLength = core::PaddedLength(length);
        }
    }
    // An image named by the user has to be usable; the profile's default may be absent, and the
    // read then goes by headers alone.
    if (named && !request.emulatorLength) {
        reporter.error("can't open " + Quoted(emulator) + Because(reason));
        return std::nullopt;
    }
    // Copied now because the retry clears the length in the request, while TellWhyNot still takes
    // one; 0 stands for no image.
    const std::int64_t emulatorLength = request.emulatorLength.value_or(0);
    core::ReadResult result = core::ReadCompilationFile(command.path, request, sink);
    // Only this one problem is worth a second read: the others would not be cured by dropping the
    // length. A named image is held to, so its mismatch is reported instead.
    if (!named && request.emulatorLength && result.problem == core::ReadProblem::NotAtEmulatorEnd) {
        // The image in this folder may be another version: the headers alone tell where the
        // entries start, and a warning says that the leading block could not be split.
        request.emulatorLength.reset();
        result = core::ReadCompilationFile(command.path, request, sink);
        // The warning waits for the second read to succeed; if that fails too, its own problem is
        // what TellWhyNot explains.
        if (result.ok()) {
            reporter.warning(Quoted(emulator) + " in this folder is not the emulator image " +
                             Quoted(command.path) + " starts with; its entries were found by " +
                             "their headers (name the image with --emulator)");
        }
    }
    if (!result.ok()) {
        TellWhyNot(command, result, emulator, emulatorLength, reporter);
        return std::nullopt;
    }
    return result;
}

}  // namespace cli
