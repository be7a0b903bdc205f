// Writing a new file whole: part of an open file, or bytes held in memory. Each is written
// beside its name and given the name once complete, so a failure leaves nothing half-written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <system_error>

namespace core {

// Writes length bytes of source from offset as the file target. With replace an existing file of
// that name is replaced, as a build replaces its output; without it, one is never touched and
// the answer is "File exists". The system's reason on failure; a source shorter than asked for
// is "Input/output error". Without durable the file is named without waiting for the disk, and
// the caller puts it there with fs::SyncFolder.
std::error_code WriteFileFrom(std::FILE* source, std::int64_t offset, std::int64_t length,
                              const std::string& target, bool replace, bool durable = true);

// The same for bytes held in memory.
std::error_code WriteFileOf(std::span<const std::uint8_t> bytes, const std::string& target,
                            bool replace);

}  // namespace core
