// Writing a new file whole: part of an open file, or bytes held in memory. Each is written
// beside its name and left there complete, parked, so that a set of files can be put in place
// together once every one of them is complete and a failure leaves nothing half-written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "core/fs/file_system.h"

namespace core {

// Writes length bytes of source from offset as a new file for the name target (a link of that
// name counts as a name, fs::ReplacementFile::createForName), complete and flushed, but not yet
// named so. crc: the CRC-32 of the bytes written. Nothing, with the system's reason, on failure;
// a source shorter than asked for is "Input/output error". Without durable neither the file nor,
// when it is put in place, its name waits for the disk: fs::SyncFolder of its folder puts them
// there, for many files at once.
std::optional<fs::ParkedFile> ParkFileFrom(std::FILE* source, std::int64_t offset,
                                           std::int64_t length, const std::string& target,
                                           std::uint32_t& crc, std::error_code& reason,
                                           bool durable = true);

// The same for bytes held in memory.
std::optional<fs::ParkedFile> ParkFileOf(std::span<const std::uint8_t> bytes,
                                         const std::string& target, std::error_code& reason);

}  // namespace core
