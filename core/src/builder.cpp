// BuildCompilation: the emulator image, splash, BIOS slots, games and empty slot, in that order.
#include "core/builder.h"

#include "base/path.h"
#include "core/fs/file_system.h"
#include "entry_writer.h"
#include "output_stream.h"

namespace core {
namespace {

constexpr std::string_view kOhNo = "Oh no!";
constexpr std::string_view kInUseLine = "\n(that file is in use by this build)";

// Whether the output names a file that the build reads or the settings file it writes: by
// identity, so that links and other names of the same file are caught too, and by spelling, for
// file systems that ignore letter case and give each spelling of a name its own identity.
bool OutputInUse(const std::string& outputPath, std::FILE* emulator, std::string_view emulatorFile,
                 std::initializer_list<const std::string*> chosenPaths,
                 std::span<const RomEntry* const> entries, const SettingsFile& settings) {
    const auto output = fs::IdentityOf(outputPath);
    if (output && fs::IdentityOf(emulator) == output) {
        return true;
    }
    const auto same = [&](const std::string& path) { return fs::NamesSameFile(outputPath, path); };
    if (same(std::string(emulatorFile)) || same(settings.path())) {
        return true;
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
        if (entry != nullptr && same(EntryPath(*entry))) {
            return true;
        }
    }
    return false;
}

// A BIOS slot: measured, then written behind its header. Its path is forgotten when the file
// does not open; a path without a folder writes nothing but stays.
void WriteBiosSlot(const BuildProfile& profile, std::string& path, std::uint32_t flags,
                   std::string_view warning, OutputStream& output, RomListKeys& romList,
                   const MessageSink& report) {
    if (path.empty()) {
        return;
    }
    std::int64_t padded = -1;
    if (fs::UniqueFile file = fs::OpenForReading(path);
        file && FitsEntry(fs::LengthOf(file.get()))) {
        padded = PaddedSize(file.get());
    }
    if (!FitsEntry(padded)) {
        report({std::string(warning), std::string(kOhNo), MessageIcon::Warning});
        path.clear();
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
    entry.storedSize = static_cast<std::int32_t>(StoredSize(padded));
    WriteEntry(profile, entry, output, false, 0, romList);
}

void WriteSplash(std::string& splashPath, OutputStream& output, const MessageSink& report) {
    if (splashPath.empty()) {
        return;
    }
    fs::UniqueFile file = fs::OpenForReading(splashPath);
    if (!file) {
        report({"Can't open splash file.", std::string(kOhNo), MessageIcon::Warning});
        splashPath.clear();
        return;
    }
    if (PaddedSize(file.get()) != kSplashSize) {
        report(
            {"Skipping splash screen.\n(wrong format)", std::string(kOhNo), MessageIcon::Warning});
        return;
    }
    // The block is a whole screen even if the file changed since it was measured.
    const std::int64_t written = CopyPadded(output, std::move(file), kSplashSize);
    output.fill(0, static_cast<std::size_t>(kSplashSize - written));
}

}  // namespace

bool BuildCompilation(const BuildProfile& profile, const std::string& outputPath,
                      std::string& splashPath, std::string& bios1Path, std::string& bios2Path,
                      std::span<const RomEntry* const> entries, bool rememberList, bool biosGames,
                      const SettingsFile& settings, const MessageSink& report,
                      const BuildOptions& options) {
    const MessageSink ignore = [](const BuildMessage&) {};
    const MessageSink& tell = report ? report : ignore;
    const std::string formerSplash = splashPath;
    const std::string formerBios1 = bios1Path;
    const std::string formerBios2 = bios2Path;
    const auto cantWrite = [&](bool inUse) {
        std::string text = "Can't write to " + outputPath + ".";
        if (inUse) {
            text += kInUseLine;
        }
        tell({std::move(text), "", MessageIcon::Error});
        splashPath = formerSplash;
        bios1Path = formerBios1;
        bios2Path = formerBios2;
        return false;
    };

    fs::UniqueFile emulator = fs::OpenForReading(std::string(profile.emulatorFile));
    if (!emulator) {
        tell({"Can't open " + std::string(profile.emulatorFile), std::string(kOhNo),
              MessageIcon::Error});
        return false;
    }
    if (OutputInUse(outputPath, emulator.get(), profile.emulatorFile,
                    {&splashPath, &bios1Path, &bios2Path}, entries, settings)) {
        return cantWrite(true);
    }
    const std::string target = fs::ResolveLinks(outputPath);
    if (outputPath.empty() ||
        (fs::KindOf(target) != fs::Kind::Missing && !fs::IsWritableFile(target))) {
        return cantWrite(false);
    }
    auto replacement = fs::ReplacementFile::Create(target);
    if (!replacement) {
        return cantWrite(false);
    }

    OutputStream output(*replacement, options.write);
    RomListKeys romList;
    CopyPadded(output, std::move(emulator));
    if (output.ok()) {
        WriteSplash(splashPath, output, tell);
    }
    if (output.ok()) {
        WriteBiosSlot(profile, bios1Path, 0, "Can't open SMS BIOS.", output, romList, tell);
    }
    if (output.ok()) {
        WriteBiosSlot(profile, bios2Path, FLAG_GAMEGEAR, "Can't open GG BIOS.", output, romList,
                      tell);
    }
    if (rememberList) {
        romList.emplace_back(std::string(kKeyCount), std::to_string(entries.size()));
    }
    for (std::size_t i = 0; i < entries.size() && output.ok(); ++i) {
        if (entries[i] != nullptr) {
            WriteEntry(profile, *entries[i], output, rememberList, i, romList);
        }
    }
    if (output.ok() && biosGames && (!bios1Path.empty() || !bios2Path.empty())) {
        WriteEmptyEntry(profile, output);
    }
    if (!output.flush() || !replacement->Commit()) {
        return cantWrite(false);
    }

    if (rememberList) {
        settings.writeStrings(kSectionRomList, romList);
    }
    tell({"Done!", std::string(profile.windowTitle), MessageIcon::None});
    return true;
}

}  // namespace core
