// BuildCompilation: writes a whole compilation, reports its messages as they arise, and says
// what it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/build_profile.h"
#include "core/fs/file_system.h"
#include "core/rom_entry.h"
#include "core/settings_file.h"
#include "core/write_fault.h"
#include "core/write_record.h"

namespace core {

enum class MessageIcon { None, Warning, Error };

// What a message is about, for callers that word their own messages; the window shows text.
enum class MessageKind {
    Done,             // the compilation is in place
    EmulatorMissing,  // the emulator image does not open
    OutputInUse,      // the output is one of the build's own files
    CannotWrite,      // the output cannot be made, written or put in place
    SplashMissing,    // the splash does not open
    SplashWrongSize,  // the splash is not one screen long
    BiosMissing,      // a BIOS image does not open, or is too large for an entry
    GameMissing,      // strict builds: a game that does not open, or is too large
    FileChanged,      // strict builds: a file whose length is not the one it had
};

struct BuildMessage {
    std::string text;
    std::string caption;  // empty: shown under the application's name
    MessageIcon icon = MessageIcon::None;
    MessageKind kind = MessageKind::Done;
    std::string path{};        // the file the message is about, as the build was given it
    std::error_code reason{};  // the system's reason, where there is one
    // For a wrong size or a change: the length the file should have had and the one it had.
    std::int64_t expectedLength = -1;
    std::int64_t actualLength = -1;
};

// Called once for each message, at the moment it arises; the build goes on when it returns.
using MessageSink = std::function<void(const BuildMessage&)>;

// What a caller may change about how a build reads its inputs and writes its output.
struct BuildOptions {
    WriteFault write;  // stands in for chosen raw writes of the output file
    // The emulator image; empty for the profile's file by its bare name in the current folder.
    std::string emulatorPath{};
    // Every file named must be in the compilation as it was measured: a splash, BIOS or game
    // that does not open or is the wrong size, or an input whose length changes before or while
    // it is copied, is an error, and nothing is put in place. Without it a build leaves out what
    // it cannot use, with the window's warnings, and measures each header as its image is
    // written.
    bool strict = false;
    // Each game's checksum, and with it the BIOS marker of its header, is taken from the bytes
    // as they are copied rather than from its entry: for entries made without reading their
    // files (MeasureRomEntry), so that each file is read once.
    bool checksumWhileWriting = false;
    // The emulator image, splash and BIOS images already open, as the caller's own checks opened
    // them (fs::InputFile::open of the paths given): read through these instead of being opened
    // again. Empty for a file the build opens by its path; a game's is its entry's own.
    std::shared_ptr<const fs::InputFile> emulatorFile{};
    std::shared_ptr<const fs::InputFile> splashFile{};
    std::shared_ptr<const fs::InputFile> bios1File{};
    std::shared_ptr<const fs::InputFile> bios2File{};
    // Keep a record of what was written (BuildResult::record), to read the file back against.
    bool record = false;
    // Take the CRC-32 of each file's bytes as they are copied (BuildResult::fileCrcs and
    // WrittenGame::fileCrc), so that a caller can check the files against CRCs it was given
    // without reading them once more.
    bool fileCrcs = false;
    // Where a complete output goes instead of being renamed into place, so that a caller can put
    // several in place together once all of them are complete: "Done!" is not reported then, and
    // the caller commits the file. Not for builds with rememberList.
    std::optional<fs::ReplacementFile>* holdOutput = nullptr;
    // The output's name is one the program made itself in a folder (--each, --split): a link
    // of that name is replaced as a name rather than followed, so that a link planted there
    // cannot send the compilation onto another file. An output the user names follows links.
    bool outputIsOwnName = false;
};

// One game of the list as a build wrote it.
struct WrittenGame {
    std::size_t listIndex = 0;
    std::uint32_t checksum = 0;    // the one its BIOS marker was decided by
    std::uint32_t fileCrc = 0;     // of its file's bytes as copied, with BuildOptions::fileCrcs
    std::int64_t imageLength = 0;  // padded, as its header says
};

// With BuildOptions::fileCrcs: the CRC-32 of the bytes of each file besides the games, as they
// were copied; nothing for one that was not copied.
struct CopiedCrcs {
    std::optional<std::uint32_t> emulator;
    std::optional<std::uint32_t> splash;
    std::optional<std::uint32_t> bios1;
    std::optional<std::uint32_t> bios2;
};

// What a build wrote, counted as it was written.
struct BuildResult {
    bool written = false;            // complete: in place under the output name, or held
    std::size_t entries = 0;         // entry headers: BIOS slots, games and the empty slot
    std::int64_t bytes = 0;          // the compilation's length
    std::vector<WrittenGame> games;  // in list order; a game left out has none
    WriteRecord record;              // with BuildOptions::record
    CopiedCrcs fileCrcs;             // with BuildOptions::fileCrcs

    explicit operator bool() const { return written; }
};

// Writes the compilation and reports "Done!" when it is in place. The three paths are emptied
// where their files did not open; when nothing is put in place they are handed back as they were
// and section romlist is left alone. The compilation is written to a temporary file beside the
// output and renamed over it once complete, so a failed build leaves an existing file as it was;
// with rememberList the romlist keys are stored after that, in one rewrite of the settings file.
// An output that is one of the build's own files is refused before anything is written.
BuildResult BuildCompilation(const BuildProfile& profile, const std::string& outputPath,
                             std::string& splashPath, std::string& bios1Path,
                             std::string& bios2Path, std::span<const RomEntry* const> entries,
                             bool rememberList, bool biosGames, const SettingsFile& settings,
                             const MessageSink& report, const BuildOptions& options = {});

}  // namespace core
