// Writing the blocks of a compilation: padded copies, entries behind their headers, the empty slot.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/build_profile.h"
#include "core/entry_header.h"
#include "core/fs/file_system.h"
#include "core/rom_entry.h"
#include "core/settings.h"
#include "output_stream.h"

namespace core {

// The header of an entry, except imageLength, which is known once its image is written.
EntryHeader HeaderOf(const BuildProfile& profile, const RomEntry& entry);

// What a padded copy read and wrote.
struct Copied {
    std::int64_t bytes = 0;      // read from the input
    std::int64_t padded = 0;     // written: the bytes and the zero pad behind them
    std::uint32_t checksum = 0;  // as RomChecksum gives it, when asked for
    std::uint32_t fileCrc = 0;   // the CRC-32 of all the bytes read, when asked for
};

// Copies input, the file at path, from its start to the output, at most limit bytes, followed
// by zero bytes up to a multiple of 4; with checksum, the CRC of the bytes as RomChecksum takes
// it; with fileCrc, the CRC-32 of every byte read, taken in the same pass. A read that comes
// back short where the file ended when it was measured is its end.
Copied CopyPadded(OutputStream& output, const fs::InputFile& input,
                  std::shared_ptr<const std::string> path,
                  std::int64_t limit = std::numeric_limits<std::int64_t>::max(),
                  bool checksum = false, bool fileCrc = false);

// What became of one entry's file.
struct EntryOutcome {
    bool written = false;            // false: its file did not open, and nothing was written
    std::error_code reason;          // why it did not open
    std::int64_t lengthAtOpen = -1;  // its length when it was opened
    Copied copied;                   // copied.checksum: the one the BIOS marker was decided by
};

// How one entry is written.
struct EntryWriting {
    RememberedListWrite* record = nullptr;  // when given, the entry's path goes in at index
    std::size_t index = 0;
    bool checksum = false;  // decide the BIOS marker by the bytes copied, not the entry's checksum
    bool exact = false;     // copy no more than one byte beyond the length the file opened with
    bool fileCrc = false;   // take the CRC-32 of the file's bytes as they are copied
};

// Writes one entry, header and image, when its file opens: the one the entry holds, else its
// path. The file is measured again as it is copied: the header's imageLength is the padded
// length of the bytes that follow it.
EntryOutcome WriteEntry(const BuildProfile& profile, const RomEntry& entry, OutputStream& output,
                        const EntryWriting& how);

// The empty slot: its header and kEmptySlotSize bytes of 0xFF.
void WriteEmptyEntry(const BuildProfile& profile, OutputStream& output);

}  // namespace core
