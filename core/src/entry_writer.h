// Writing the blocks of a compilation: padded copies, entries behind their headers, the empty slot.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/build_profile.h"
#include "core/entry_header.h"
#include "core/fs/file_system.h"
#include "core/rom_entry.h"
#include "output_stream.h"

namespace core {

// The romlist keys a build records, in the order they are to be written.
using RomListKeys = std::vector<std::pair<std::string, std::string>>;

// The header of an entry, except imageLength, which is known once its image is written.
EntryHeader HeaderOf(const BuildProfile& profile, const RomEntry& entry);

// Copies input from its start to the output, at most limit bytes, followed by zero bytes up to
// a multiple of 4, and closes it. Returns the bytes written, pad included.
std::int64_t CopyPadded(OutputStream& output, fs::UniqueFile input,
                        std::int64_t limit = std::numeric_limits<std::int64_t>::max());

// Writes one entry, header and image, when its file opens, and returns whether it did. The
// file is measured again as it is copied: the header's imageLength is the padded length of the
// bytes that follow it. With record, the entry's path is added to romList under key index.
bool WriteEntry(const BuildProfile& profile, const RomEntry& entry, OutputStream& output,
                bool record, std::size_t index, RomListKeys& romList);

// The empty slot: its header and kEmptySlotSize bytes of 0xFF.
void WriteEmptyEntry(const BuildProfile& profile, OutputStream& output);

}  // namespace core
