// One game of the list: its record, the measurements taken from its file and its defaults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/format.h"

namespace core {

class SettingsMemory;
namespace fs {
class InputFile;
}

struct RomEntry {
    // Shared by every entry of one batch (one chooser result or one drop); never changes.
    std::shared_ptr<const std::string> directory;
    std::string fileName;
    std::string title;  // at most kTitleCapacity bytes, never a split UTF-8 sequence
    std::uint32_t flags = 0;
    std::int32_t followValue = 0;
    std::int32_t storedSize = 0;  // PaddedSize of the file + 64, measured when the entry was made
    std::uint32_t checksum = 0;   // 0 marks a BIOS image
    // The file, held open since it was measured, for a build to read through instead of opening
    // the path again; empty for an entry whose build opens it (MeasureRomEntry's hold).
    std::shared_ptr<const fs::InputFile> file{};
};

// Where a game's checksum starts: its first bytes hold no part of the game itself.
inline constexpr std::int64_t kChecksumStart = 16;

// CRC-32 (IEEE 802.3) of the file's bytes from offset 16 to its end. Moves the file position.
std::uint32_t RomChecksum(std::FILE* file);

// The file's length rounded up to a multiple of 4; -1 when it cannot be measured.
// Leaves the file positioned at its end.
std::int64_t PaddedSize(std::FILE* file);

// FLAG_GAMEGEAR when the name contains ".gg" or ".WS" (case-sensitive), else 0.
std::uint32_t DefaultFlags(std::string_view fileName);

// The first title of a game that has none remembered.
std::string DefaultTitle(std::string_view fileName);

// Cuts a text to at most kTitleCapacity bytes without splitting a UTF-8 sequence;
// bytes that are not UTF-8 are cut at kTitleCapacity as they are.
std::string CutTitle(std::string_view text);

// Makes the entry of directory/fileName, or nothing when the file does not open
// (or is too large for a compilation). Remembered settings replace the defaults.
std::optional<RomEntry> MakeRomEntry(std::shared_ptr<const std::string> directory,
                                     std::string_view fileName, const SettingsMemory& memory);

// The entry of directory/fileName with its defaults, measured but not read: its checksum is 0
// until a build takes it from the bytes it copies (BuildOptions::checksumWhileWriting). Nothing,
// with the reason, when the file does not open or is too large ("File too large") for an entry.
// With hold, the entry keeps the file open (RomEntry::file), and a build reads what was measured.
std::optional<RomEntry> MeasureRomEntry(std::shared_ptr<const std::string> directory,
                                        std::string_view fileName, std::error_code& reason,
                                        bool hold = false);
// The same for a file opened already, which the entry then holds.
std::optional<RomEntry> MeasureRomEntry(std::shared_ptr<const std::string> directory,
                                        std::string_view fileName,
                                        std::shared_ptr<const fs::InputFile> file,
                                        std::error_code& reason);

// directory/fileName of an entry.
std::string EntryPath(const RomEntry& entry);

}  // namespace core
