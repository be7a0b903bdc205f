// --verify for builds: an output read back from the disk and compared with what was written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/fs/file_system.h"
#include "core/write_record.h"
#include "messages.h"

namespace cli {

// Reads the new file for output back from the disk, parked, before it is put in place, and
// compares it with the record of its writing; the CRC-32 of the file when it holds what was
// written, else nothing, with the reporter told where it differs (or why it could not be read)
// and that output was left as it was.
std::optional<std::uint32_t> VerifyWritten(const core::fs::ParkedFile& file,
                                           const std::string& output,
                                           const core::WriteRecord& record, Reporter& reporter);

// A CRC-32 as eight lowercase hexadecimal digits.
std::string CrcText(std::uint32_t crc);

}  // namespace cli
