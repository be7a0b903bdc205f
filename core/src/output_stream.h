// The buffered stream a compilation is written through, with a seam for the raw writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "core/fs/file_system.h"
#include "core/write_fault.h"
#include "core/write_record.h"

namespace core {

class OutputStream {
  public:
    // Writes into file, each raw write through fault when one is given. With a record, what is
    // written is noted there as it is handed to the stream, before any fault sees it.
    explicit OutputStream(fs::ReplacementFile& file, WriteFault fault = {},
                          WriteRecord* record = nullptr);

    // False once any write has failed; from then on nothing more is written.
    bool ok() const { return ok_; }
    // Why the write failed: the system's reason, or "No space left on device" for a write that
    // made no progress.
    const std::error_code& error() const { return error_; }
    // Bytes written so far, buffered ones included.
    std::int64_t position() const { return flushed_ + static_cast<std::int64_t>(used_); }

    void write(std::span<const std::uint8_t> bytes);
    void fill(std::uint8_t value, std::size_t count);

    // Free buffer space of at least minimum bytes (at most the buffer's size) to read into
    // directly; commit tells how much of it was filled, with the bytes that follow in the file
    // named last by readingFrom.
    std::span<std::uint8_t> reserve(std::size_t minimum);
    void commit(std::size_t count);
    // The file whose bytes, from its start, the next commits hold (for the record).
    void readingFrom(std::shared_ptr<const std::string> path);

    // Overwrites bytes already written at offset (a header whose length is known only later).
    void patch(std::int64_t offset, std::span<const std::uint8_t> bytes);

    // Hands every buffered byte to the file.
    bool flush();

    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    // Bytes handed to the file that are then sent on to the disk in one go, ending on a multiple
    // of the alignment: larger than any page of memory.
    static constexpr std::int64_t kWritebackStep = std::int64_t{8} << 20;
    static constexpr std::int64_t kWritebackAlignment = std::int64_t{1} << 20;

  private:
    bool writeRaw(const std::uint8_t* data, std::size_t size, std::int64_t offset);
    void note(const std::uint8_t* data, std::size_t size, WrittenPiece::Source source,
              std::uint8_t fill = 0);
    void notePatch(std::int64_t offset, std::span<const std::uint8_t> bytes);

    fs::ReplacementFile& file_;
    WriteFault fault_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    std::int64_t flushed_ = 0;
    std::int64_t sentToDisk_ = 0;  // the bytes before this offset are on their way to the disk
    bool ok_ = true;
    std::error_code error_;
    WriteRecord* record_;
    std::shared_ptr<const std::string> source_;  // of the bytes commit is told of
    std::int64_t sourceOffset_ = 0;
};

}  // namespace core
