// Reading a compilation back after it is in place and comparing it with what the build wrote.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "core/fs/file_system.h"
#include "core/write_record.h"

namespace core {

struct VerifyResult {
    enum class Outcome {
        Same,        // the file holds every byte that was written, and no more
        Differs,     // firstDifference says where
        CannotRead,  // reason says why
        NoRecord,    // the record cannot say what was meant to be written
    };
    Outcome outcome = Outcome::Same;
    std::error_code reason{};
    std::uint32_t writtenCrc = 0;  // of the bytes the build wrote
    std::uint32_t readCrc = 0;     // of the bytes read back (as far as they could be read)
    std::int64_t lengthOnDisk = -1;
    std::int64_t firstDifference = -1;  // the offset of the first byte that differs
    // False when the byte itself could not be found, because an input changed after the build:
    // firstDifference is then the start of the stretch of the file that holds it.
    bool exact = true;
    bool fromDisk = false;  // the bytes were read from the disk, not from the system's cache

    bool ok() const { return outcome == Outcome::Same; }
};

// Reads the file at path back through fs::DiskReader, one chunk of the record at a time, and
// compares each chunk's CRC-32 with the record's. In the first chunk that differs, the bytes the
// build wrote there are made again from its inputs to find the first byte that differs. Memory
// stays within a few chunks whatever the file's length.
VerifyResult VerifyOutput(const std::string& path, const WriteRecord& record);
// The same for a file parked before it is put in place, named or not.
VerifyResult VerifyOutput(const fs::ParkedFile& file, const WriteRecord& record);

// The bytes the record says were written at offset, into; false when an input cannot be read.
bool RemakeWritten(const WriteRecord& record, std::int64_t offset, std::span<std::uint8_t> into);

}  // namespace core
