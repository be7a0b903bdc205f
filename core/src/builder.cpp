// BuildCompilation: the emulator image, splash, BIOS slots, games and empty slot, in that order.
#include "core/builder.h"

#include <limits>

#include "base/path.h"
#include "core/fs/file_system.h"
#include "entry_writer.h"
#include "output_stream.h"

namespace core {
namespace {

// Builds one output by streaming the emulator and then the chosen parts into a replacement file,
// which takes the target's place only once everything is written. BuildCompilation checks the
// output first, then passes a shared Build through the writing steps; each adds to its result and
// can set refused, which stops the steps after it. Lenient builds warn and skip what they cannot
// use, while strict ones turn the same problem into an error and give up. The remembered list is
// gathered along the way but stored only after the commit.
constexpr std::string_view kOhNo = "Oh no!";
constexpr std::string_view kInUseLine = "\n(that file is in use by this build)";

// A file of the build that was opened before the output was looked at, by the path it was given.
struct OpenInput {
    const fs::InputFile* file;
    const std::string* path;
};

// Whether the output names a file that the build reads or the settings file it writes: by
// identity, so that links and other names of the same file are caught too, and by spelling, for
// file systems that ignore letter case and give each spelling of a name its own identity. The
// files held open are told by what was measured when they opened: only one that could be a
// spelling of the output (on its volume, of its length) costs a look at the file system.
bool OutputInUse(const std::string& outputPath, std::initializer_list<OpenInput> opened,
                 std::initializer_list<const std::string*> chosenPaths,
                 std::span<const RomEntry* const> entries, const SettingsFile& settings) {
    const auto output = fs::FactsOf(outputPath);
    const auto same = [&](const std::string& path) { return fs::NamesSameFile(outputPath, path); };
    const auto held = [&](const fs::InputFile& file, const std::function<std::string()>& pathOf) {
        return fs::NamesHeldFile(outputPath, *output, file, pathOf);
    };
    if (same(settings.path())) {
        return true;
    }
    for (const OpenInput& input : opened) {
        if (input.file != nullptr && output && held(*input.file, [&] { return *input.path; })) {
            return true;
        }
    }
    if (!output) {
        return false;  // nothing there yet: no file of the build goes by that name
    }
    for (const std::string* path : chosenPaths) {
        if (same(*path)) {
            return true;
        }
    }
    for (const RomEntry* entry : entries) {
        if (entry == nullptr) {
            continue;
        }
        const bool inUse = entry->file ? held(*entry->file, [&] { return EntryPath(*entry); })
                                       : same(EntryPath(*entry));
        if (inUse) {
            return true;
        }
    }
    return false;
}

// Why an output that is there may not be replaced.
std::error_code WhyNotWritable(const std::string& target) {
    switch (fs::KindOf(target)) {
        case fs::Kind::Folder:
            return std::make_error_code(std::errc::is_a_directory);
        case fs::Kind::Other:
            return fs::MakeErrorCode(fs::FileProblem::NotRegularFile);
        default:
            return std::make_error_code(std::errc::permission_denied);
    }
}

// One build under way: where it writes, what it has written, and whether a strict build has
// found a file it cannot take, after which nothing more is written or put in place.
struct Build {
    const BuildProfile& profile;
    const BuildOptions& options;
    const MessageSink& tell;
    OutputStream& output;
    std::optional<RememberedListWrite> romList;
    BuildResult result;
    bool refused = false;

    // Asked before each optional step. A failed output and a refused build both stop the writing,
    // but they are told apart at the end, because a refusal has already reported its own error.
    bool going() const { return output.ok() && !refused; }

    // A warning of the window's, or in a strict build the error that ends the build.
    void problem(BuildMessage message) {
        // The message comes by value so that its icon can be raised to Error here; callers may
        // pass a Warning without looking at strict themselves.
        if (options.strict) {
            message.icon = MessageIcon::Error;
            refused = true;
        }
        tell(message);
    }

    void changed(const std::string& path, std::int64_t expected, std::int64_t actual) {
        if (!output.ok()) {
            return;  // the copy stopped because the output failed; that is the error to tell
        }
        refused = true;
        tell({"Can't read " + path + ".\n(it changed during the build)",
              std::string(kOhNo),
              MessageIcon::Error,
              MessageKind::FileChanged,
              path,
              {},
              expected,
              actual});
    }
};

// The file of path: the one the caller holds open, else the path opened now.
std::shared_ptr<const fs::InputFile> InputOf(const std::shared_ptr<const fs::InputFile>& held,
                                             const std::string& path, std::error_code& reason) {
    if (held) {
        return held;
    }
    auto file = fs::InputFile::openFile(path, reason);
    return file ? std::make_shared<const fs::InputFile>(std::move(*file)) : nullptr;
}

// A BIOS slot: measured, then written behind its header. Its path is forgotten when the file
// does not open; a path without a folder writes nothing but stays.
void WriteBiosSlot(Build& build, std::string& path,
                   const std::shared_ptr<const fs::InputFile>& held, std::uint32_t flags,
                   std::string_view warning, std::optional<std::uint32_t>& fileCrc) {
    if (path.empty()) {
        return;
    }
    std::error_code reason;
    auto file = InputOf(held, path, reason);
    const std::int64_t length = file ? file->length() : -1;
    if (file && !FitsEntry(length)) {
        reason = std::make_error_code(std::errc::file_too_large);
    }
    if (!FitsEntry(length)) {
        build.problem({std::string(warning), std::string(kOhNo), MessageIcon::Warning,
                       MessageKind::BiosMissing, path, reason});
        if (!build.options.strict) {
            path.clear();
        }
        return;
    }
    const auto split = base::SplitPath(path);
    if (!split) {
        return;
    }
    RomEntry entry;
    entry.directory = std::make_shared<const std::string>(split->directory);
    entry.fileName = split->fileName;
    entry.flags = flags;
    entry.storedSize = static_cast<std::int32_t>(StoredSize(PaddedLength(length)));
    entry.file = std::move(file);  // measured and copied through one open
    const EntryOutcome outcome =
        WriteEntry(build.profile, entry, build.output,
                   {.exact = build.options.strict, .fileCrc = build.options.fileCrcs});
    ++build.result.entries;
    if (build.options.fileCrcs) {
        fileCrc = outcome.copied.fileCrc;
    }
    if (build.options.strict && outcome.copied.bytes != length) {
        build.changed(path, length, outcome.copied.bytes);
    }
}

void WriteSplash(Build& build, std::string& splashPath,
                 const std::shared_ptr<const fs::InputFile>& held) {
    if (splashPath.empty()) {
        return;
    }
    std::error_code reason;
    const auto file = InputOf(held, splashPath, reason);
    if (!file) {
        build.problem({"Can't open splash file.", std::string(kOhNo), MessageIcon::Warning,
                       MessageKind::SplashMissing, splashPath, reason});
        if (!build.options.strict) {
            splashPath.clear();
        }
        return;
    }
    const std::int64_t length = file->length();
    if (PaddedLength(length) != kSplashSize) {
        build.problem({"Skipping splash screen.\n(wrong format)",
                       std::string(kOhNo),
                       MessageIcon::Warning,
                       MessageKind::SplashWrongSize,
                       splashPath,
                       {},
                       kSplashSize,
                       length});
        return;
    }
    // The block is a whole screen even if the file changed since it was measured.
    const Copied copied =
        CopyPadded(build.output, *file, std::make_shared<const std::string>(splashPath),
                   kSplashSize, false, build.options.fileCrcs);
    if (build.options.fileCrcs) {
        build.result.fileCrcs.splash = copied.fileCrc;
    }
    build.output.fill(0, static_cast<std::size_t>(kSplashSize - copied.padded));
    if (build.options.strict && copied.bytes != length) {
        build.changed(splashPath, length, copied.bytes);
    }
}

void WriteGames(Build& build, std::span<const RomEntry* const> entries, bool rememberList) {
    for (std::size_t i = 0; i < entries.size() && build.going(); ++i) {
        if (entries[i] == nullptr) {
            continue;
        }
        const RomEntry& entry = *entries[i];
        const EntryOutcome outcome = WriteEntry(
            build.profile, entry, build.output,
            {rememberList ? &*build.romList : nullptr, i, build.options.checksumWhileWriting,
             build.options.strict, build.options.fileCrcs});
        if (!outcome.written) {
            if (build.options.strict) {
                build.problem({"Can't open " + EntryPath(entry), std::string(kOhNo),
                               MessageIcon::Error, MessageKind::GameMissing, EntryPath(entry),
                               outcome.reason});
            }
            continue;
        }
        ++build.result.entries;
        build.result.games.push_back(
            {i, outcome.copied.checksum, outcome.copied.fileCrc, outcome.copied.padded});
        const std::int64_t measured = entry.storedSize - std::int64_t{kEntryHeaderSize};
        if (build.options.strict && (PaddedLength(outcome.lengthAtOpen) != measured ||
                                     outcome.copied.bytes != outcome.lengthAtOpen)) {
            build.changed(EntryPath(entry), measured, outcome.copied.bytes);
        }
    }
}

}  // namespace

BuildResult BuildCompilation(const BuildProfile& profile, const std::string& outputPath,
                             std::string& splashPath, std::string& bios1Path,
                             std::string& bios2Path, std::span<const RomEntry* const> entries,
                             bool rememberList, bool biosGames, const SettingsFile& settings,
                             const MessageSink& report, const BuildOptions& options) {
    const MessageSink ignore = [](const BuildMessage&) {};
    const MessageSink& tell = report ? report : ignore;
    const std::string formerSplash = splashPath;
    const std::string formerBios1 = bios1Path;
    const std::string formerBios2 = bios2Path;
    const auto handBack = [&] {
        splashPath = formerSplash;
        bios1Path = formerBios1;
        bios2Path = formerBios2;
        return BuildResult{};
    };
    const auto cantWrite = [&](bool inUse, std::error_code reason) {
        std::string text = "Can't write to " + outputPath + ".";
        if (inUse) {
            text += kInUseLine;
        }
        tell({std::move(text), "", MessageIcon::Error,
              inUse ? MessageKind::OutputInUse : MessageKind::CannotWrite, outputPath, reason});
        return handBack();
    };

    const std::string emulatorPath =
        options.emulatorPath.empty() ? std::string(profile.emulatorFile) : options.emulatorPath;
    std::error_code reason;
    const auto emulator = InputOf(options.emulatorFile, emulatorPath, reason);
    if (!emulator) {
        tell({"Can't open " + emulatorPath, std::string(kOhNo), MessageIcon::Error,
              MessageKind::EmulatorMissing, emulatorPath, reason});
        return {};
    }
    // A chosen file held open is told by what it was measured with; one that is not, by its path.
    const auto heldOr = [](const std::shared_ptr<const fs::InputFile>& file,
                           const std::string& path) {
        return OpenInput{path.empty() ? nullptr : file.get(), &path};
    };
    const std::string none;
    const auto unheld = [&](const std::shared_ptr<const fs::InputFile>& file,
                            const std::string& path) { return file ? &none : &path; };
    if (OutputInUse(outputPath,
                    {{emulator.get(), &emulatorPath},
                     heldOr(options.splashFile, splashPath),
                     heldOr(options.bios1File, bios1Path),
                     heldOr(options.bios2File, bios2Path)},
                    {unheld(options.splashFile, splashPath), unheld(options.bios1File, bios1Path),
                     unheld(options.bios2File, bios2Path)},
                    entries, settings)) {
        return cantWrite(true, {});
    }
    const bool ownName = options.outputIsOwnName;
    const std::string target = ownName ? outputPath : fs::ResolveLinks(outputPath);
    if (outputPath.empty()) {
        return cantWrite(false, std::make_error_code(std::errc::no_such_file_or_directory));
    }
    if (!(ownName && fs::IsLink(target)) && fs::KindOf(target) != fs::Kind::Missing &&
        !fs::IsWritableFile(target)) {
        return cantWrite(false, WhyNotWritable(target));
    }
    auto replacement = ownName ? fs::ReplacementFile::createForName(target, reason)
                               : fs::ReplacementFile::create(target, reason);
    if (!replacement) {
        return cantWrite(false, reason);
    }

    WriteRecord record;
    OutputStream output(*replacement, options.write, options.record ? &record : nullptr);
    Build build{profile, options, tell, output, {}, {}};
    const std::int64_t emulatorLength = emulator->length();
    const Copied emulatorCopy =
        CopyPadded(output, *emulator, std::make_shared<const std::string>(emulatorPath),
                   std::numeric_limits<std::int64_t>::max(), false, options.fileCrcs);
    if (options.fileCrcs) {
        build.result.fileCrcs.emulator = emulatorCopy.fileCrc;
    }
    if (options.strict && emulatorCopy.bytes != emulatorLength) {
        build.changed(emulatorPath, emulatorLength, emulatorCopy.bytes);
    }
    if (build.going()) {
        WriteSplash(build, splashPath, options.splashFile);
    }
    if (build.going()) {
        WriteBiosSlot(build, bios1Path, options.bios1File, 0, "Can't open SMS BIOS.",
                      build.result.fileCrcs.bios1);
    }
    if (build.going()) {
        WriteBiosSlot(build, bios2Path, options.bios2File, FLAG_GAMEGEAR, "Can't open GG BIOS.",
                      build.result.fileCrcs.bios2);
    }
    if (rememberList) {
        build.romList.emplace(entries.size());
    }
    WriteGames(build, entries, rememberList);
    if (build.going() && biosGames && (!bios1Path.empty() || !bios2Path.empty())) {
        WriteEmptyEntry(profile, output);
        ++build.result.entries;
    }
    if (build.refused) {
        return handBack();  // its error is told; the temporary file goes with replacement
    }
    if (!output.flush()) {
        return cantWrite(false, output.error());
    }
    build.result.record = std::move(record);
    build.result.bytes = output.position();
    if (options.holdOutput != nullptr) {
        options.holdOutput->emplace(std::move(*replacement));
        build.result.written = true;
        return std::move(build.result);
    }
    if (!replacement->commit(reason)) {
        return cantWrite(false, reason);
    }

    if (rememberList) {
        build.romList->write(settings);
    }
    build.result.written = true;
    tell({"Done!", std::string(profile.windowTitle), MessageIcon::None, MessageKind::Done,
          outputPath});
    return std::move(build.result);
}

}  // namespace core
