// Game entries: checksum, padded size, default title and flags, and making an entry.
#include "core/rom_entry.h"

#include <algorithm>

#include "base/path.h"
#include "base/uninitialized.h"
#include "base/utf8.h"
#include "core/crc32.h"
#include "core/fs/file_system.h"
#include "core/settings_memory.h"

namespace core {
namespace {

// Turns a game file into a RomEntry, with its padded stored size, title and flags. MakeRomEntry
// reads the whole file for its checksum and uses that to look up remembered settings, falling back
// on what the file name suggests. The MeasureRomEntry pair goes by length and name alone, so it
// neither sets a checksum nor asks the memory. Directories are shared pointers that many entries
// can hold at once, and an entry made here gets an empty string in place of a null one.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

}  // namespace

// Moves the file position, so callers must not count on it afterwards. A failed seek gives 0, the
// value the CRC starts from.
std::uint32_t RomChecksum(std::FILE* file) {
    std::uint32_t crc = 0;
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        return crc;
    }
    const auto buffer = base::MakeUninitialized<std::uint8_t[]>(kReadChunk);
    // The leading kChecksumStart bytes are left out of the CRC. What is still to be skipped
    // carries over from chunk to chunk, so a file no longer than that adds nothing to it.
    std::size_t toSkip = static_cast<std::size_t>(kChecksumStart);
    for (;;) {
        const std::size_t got = std::fread(buffer.get(), 1, kReadChunk, file);
        if (got == 0) {
            break;  // the end, or a read error: the checksum ends there
        }
        const std::size_t skipped = std::min(toSkip, got);
        toSkip -= skipped;
        crc = Crc32({buffer.get() + skipped, got - skipped}, crc);
    }
    return crc;
}

// Leaves the position at the end of the file; -1 means the length could not be had.
std::int64_t PaddedSize(std::FILE* file) {
    const std::int64_t length = fs::SeekToEnd(file);
    return length < 0 ? -1 : PaddedLength(length);
}

// The match is case-sensitive and may lie anywhere in the name: "a.gg.bak" gets the flag, "a.GG"
// does not.
std::uint32_t DefaultFlags(std::string_view fileName) {
    const bool gameGear = fileName.find(".gg") != std::string_view::npos ||
                          fileName.find(".WS") != std::string_view::npos;
    return gameGear ? FLAG_GAMEGEAR : 0;
}

// Keeps at most kTitleCapacity bytes without splitting a UTF-8 sequence. Were the capacity 31, a
// three-byte character starting at byte 30 would reach 33, so the title would end after 30 bytes.
std::string CutTitle(std::string_view text) {
    if (text.size() <= kTitleCapacity) {
        return std::string(text);
    }
    std::size_t at = 0;
    while (at < kTitleCapacity) {
        const std::size_t length = base::Utf8SequenceLength(text, at);
        if (length == 0) {
            ++at;  // a stray byte stands for itself
        } else if (at + length > kTitleCapacity) {
            return std::string(text.substr(0, at));
        } else {
            at += length;
        }
    }
    return std::string(text.substr(0, kTitleCapacity));
}

// "Super_Game_(USA).gg", if it fits the capacity, loses its extension, then becomes "Super Game "
// at the bracket and "Super Game" at the end. Just one trailing space is dropped.
std::string DefaultTitle(std::string_view fileName) {
    std::string title = CutTitle(fileName);
    // Only the copied part is searched, so an extension beyond it survives as text.
    if (const std::size_t dot = title.rfind('.'); dot != std::string::npos) {
        title.resize(dot);
    }
    // Starting at 1 keeps a leading bracket, so "(Demo).gg" gives "(Demo)" and not an empty title.
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] == '(') {
            title.resize(i);
            break;
        }
        if (title[i] == '_') {
            title[i] = ' ';
        }
    }
    if (!title.empty() && title.back() == ' ') {
        title.pop_back();
    }
    return title;
}

std::optional<RomEntry> MakeRomEntry(std::shared_ptr<const std::string> directory,
                                     std::string_view fileName, const SettingsMemory& memory) {
    if (!directory) {
        directory = std::make_shared<const std::string>();
    }
    const fs::UniqueFile file = fs::OpenForReading(base::JoinPath(*directory, fileName));
    if (!file || !FitsEntry(fs::LengthOf(file.get()))) {
        return std::nullopt;
    }
    RomEntry entry;
    entry.checksum = RomChecksum(file.get());
    // The length is taken again after the checksum pass, because the file may have changed since
    // the first check.
    const std::int64_t padded = PaddedSize(file.get());
    if (!FitsEntry(padded)) {
        return std::nullopt;  // grew while it was read
    }
    entry.storedSize = static_cast<std::int32_t>(StoredSize(padded));
    entry.directory = std::move(directory);
    entry.fileName = std::string(fileName);
    // The key is the content's checksum, so a renamed or moved file still gets its remembered
    // title and flags.
    if (const auto remembered = memory.Recall(entry.checksum)) {
        entry.title = remembered->title;
        entry.flags = remembered->flags;
        entry.followValue = remembered->followValue;
    } else {
        entry.title = DefaultTitle(fileName);
        entry.flags = DefaultFlags(fileName);
        entry.followValue = 0;
    }
    return entry;
}

// The file must not be null. Its handle moves into the entry, which keeps it open for as long as
// the entry holds it.
std::optional<RomEntry> MeasureRomEntry(std::shared_ptr<const std::string> directory,
                                        std::string_view fileName,
                                        std::shared_ptr<const fs::InputFile> file,
                                        std::error_code& reason) {
    if (!FitsEntry(file->length())) {
        reason = std::make_error_code(std::errc::file_too_large);
        return std::nullopt;
    }
    RomEntry entry;
    entry.storedSize = static_cast<std::int32_t>(StoredSize(PaddedLength(file->length())));
    entry.directory = directory ? std::move(directory) : std::make_shared<const std::string>();
    entry.fileName = std::string(fileName);
    entry.title = DefaultTitle(fileName);
    entry.flags = DefaultFlags(fileName);
    entry.file = std::move(file);
    return entry;
}

std::optional<RomEntry> MeasureRomEntry(std::shared_ptr<const std::string> directory,
                                        std::string_view fileName, std::error_code& reason,
                                        bool hold) {
    if (!directory) {
        directory = std::make_shared<const std::string>();
    }
    // The path is joined before directory is moved into the entry below; the other order would
    // read a null pointer.
    auto file = fs::InputFile::openFile(base::JoinPath(*directory, fileName), reason);
    if (!file) {
        return std::nullopt;
    }
    auto entry = MeasureRomEntry(std::move(directory), fileName,
                                 std::make_shared<const fs::InputFile>(std::move(*file)), reason);
    if (entry && !hold) {
        entry->file.reset();  // measured only: the build opens it again
    }
    return entry;
}

std::string EntryPath(const RomEntry& entry) {
    return base::JoinPath(entry.directory ? std::string_view(*entry.directory) : std::string_view(),
                          entry.fileName);
}

}  // namespace core
