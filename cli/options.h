// The command line of pellicor-build and quenmark-build, parsed into a plain record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core::fs {
class InputFile;
}

namespace cli {

enum class Command { Build, List, Extract, Help, Version };

enum class Machine { Sms, Sms2, GameGear };

// What the per-game options say about the one GAME that follows them.
struct GameOptions {
    std::optional<std::string> title;  // from --title or --title-escaped: the bytes to store
    bool pal = false;
    std::optional<Machine> machine;
    bool followMem = false;
    std::optional<std::int32_t> followValue;
    // From a manifest: every flag of the header, in place of the defaults and the options above.
    std::optional<std::uint16_t> flags;

    bool empty() const {
        return !title && !pal && !machine && !followMem && !followValue && !flags;
    }
};

struct GameArgument {
    std::string path;  // as it was typed
    GameOptions options;
    std::size_t argument = 0;  // its place among the arguments
    // The file, opened already where a manifest's check opened it: the build reads it instead of
    // opening the path again.
    std::shared_ptr<const core::fs::InputFile> file{};
};

struct Options {
    Command command = Command::Build;

    // Build: exactly one of output and eachFolder.
    std::optional<std::string> output;
    std::optional<std::string> eachFolder;
    // A path that was given replaces the settings file's; an empty one means none.
    std::optional<std::string> splash;
    std::optional<std::string> bios1;
    std::optional<std::string> bios2;
    bool biosGames = false;
    std::optional<std::string> settings;
    std::vector<GameArgument> games;
    // Build: games that do not fit one compilation of this many bytes go into several.
    std::optional<std::int64_t> splitSize;

    // Build: read each output back from the disk and compare it with what was written.
    // List: check that the entries cover the file and give each block's CRC-32.
    bool verify = false;
    // Build: the manifest that says what to build, in place of the options above.
    std::optional<std::string> manifest;

    // Build, list and extract: the emulator image, instead of the profile's file in the current
    // folder.
    std::optional<std::string> emulator;

    // List and extract: the compilation, the one argument that is no option's value.
    std::string listFile;
    bool json = false;                         // list: one JSON document
    std::optional<std::string> extractFolder;  // extract: where its files go
    // Extract: replace files that are there. Build: replace an output that is no compilation of
    // this program.
    bool force = false;
};

// Either the options or, for a command line that cannot be run, the reason (a usage error).
struct ParseResult {
    Options options;
    std::string error;

    bool ok() const { return error.empty(); }
};

// args: the arguments after the program's name. "/?" asks for the help, as Windows programs do.
ParseResult ParseOptions(std::span<const std::string_view> args);

// Whether a title can be stored as it is: at most 31 bytes of well-formed UTF-8, so that no
// character is cut short.
bool IsStorableTitle(std::string_view title);

}  // namespace cli
